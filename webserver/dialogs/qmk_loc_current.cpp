#include "qmk_loc_current.h"

#include <core/client/varn_client.h>

#include <webui/WApplication.h>

// The session object is the page's application and its core client in one.
std::string qmk_loc_current(const std::string& text) {
  const auto* client = dynamic_cast<const varn_client*>(webui::WApplication::instance());
  return client ? client->_loc(text) : text;
}
