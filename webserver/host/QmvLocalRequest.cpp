/*
 * Treats a request as local when its client address is loopback and none of four forwarding
 * headers has a value.
 */
#include "QmvLocalRequest.h"

#include <webui/WEnvironment.h>

#include <string>

namespace {

bool IsLoopback(const std::string& address) {
  return address == "::1" || address.starts_with("127.") || address.starts_with("::ffff:127.");
}

bool CameThroughProxy(const webui::WEnvironment& environment) {
  for (const char* header : {"x-forwarded-for", "forwarded", "x-real-ip", "x-forwarded-host"})
    if (!environment.headerValue(header).empty()) return true;
  return false;
}

}  // namespace

bool QmvLocalRequest::IsLocalMachine(const webui::WEnvironment& environment) {
  return IsLoopback(environment.clientAddress()) && !CameThroughProxy(environment);
}
