#pragma once
// Watches the resource behind a link: a changed resource has a new URL, so the widget
// that shows it re-renders. Disconnects when it goes or watches another link.

#include "../WLink.h"

#include <boost/signals2/connection.hpp>

#include <functional>

namespace webui {

class LinkWatch {
 public:
  void watch(const WLink& link, const std::function<void()>& changed);

 private:
  boost::signals2::scoped_connection connection_;
};

}  // namespace webui
