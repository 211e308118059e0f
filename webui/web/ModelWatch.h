#pragma once
// Follows every change of an item model (rows, columns, data, headers, layout, reset)
// with one callback, for widgets that redraw as a whole when their model changes.

#include "../WAbstractItemModel.h"

#include <boost/signals2/connection.hpp>

#include <functional>
#include <vector>

namespace webui {

class ModelWatch {
 public:
  // Replaces what was watched before; a null model watches nothing.
  void watch(WAbstractItemModel* model, std::function<void()> changed);
  void clear() { connections_.clear(); }

 private:
  std::vector<boost::signals2::scoped_connection> connections_;
};

}  // namespace webui
