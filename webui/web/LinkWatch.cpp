/*
 * Moves one scoped connection to the resource of the link given last.
 */
#include "LinkWatch.h"

namespace webui {

void LinkWatch::watch(const WLink& link, const std::function<void()>& changed) {
  connection_.disconnect();
  if (link.resource()) connection_ = link.resource()->dataChanged().connect(changed);
}

}  // namespace webui
