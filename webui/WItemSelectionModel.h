#pragma once
// The selection of an item view, as Wt's WItemSelectionModel: the selected indexes (of
// the first column, one per row) and the view's model. A drag of a view's rows names
// it as the drop's source.

#include "WAbstractItemModel.h"
#include "WObject.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace webui {

using WModelIndexSet = std::set<WModelIndex>;

class WItemSelectionModel : public WObject {
 public:
  using Selection = std::function<std::vector<WModelIndex>()>;
  using Model = std::function<std::shared_ptr<WAbstractItemModel>()>;
  WItemSelectionModel(Selection selection, Model model) : selection_(std::move(selection)), model_(std::move(model)) {}

  std::shared_ptr<WAbstractItemModel> model() const { return model_(); }
  WModelIndexSet selectedIndexes() const {
    std::vector<WModelIndex> selected = selection_();
    return WModelIndexSet(selected.begin(), selected.end());
  }
  bool isSelected(const WModelIndex& index) const { return selectedIndexes().count(index) > 0; }

 private:
  Selection selection_;
  Model model_;
};

}  // namespace webui
