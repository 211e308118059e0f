/*
 * Prints a result code's bits as eight upper-case hex digits after "0x".
 */
#include "PluginTypes.h"

#include <cstdio>

namespace platform {

std::string HresultText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace platform
