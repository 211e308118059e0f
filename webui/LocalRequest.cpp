/*
 * Decides from the client address and request headers whether a request was made on this machine
 * and not started by another site, with two private tests behind the public ones.
 */
#include "LocalRequest.h"

#include "WEnvironment.h"

#include <string>

namespace webui {

namespace {

bool IsLoopback(const std::string& address) {
  // The last form is an IPv4 loopback address mapped into IPv6, as a dual-stack socket reports it.
  return address == "::1" || address.starts_with("127.") || address.starts_with("::ffff:127.");
}

bool CameThroughProxy(const WEnvironment& environment) {
  // One non-empty header of the four is enough.
  for (const char* header : {"x-forwarded-for", "forwarded", "x-real-ip", "x-forwarded-host"})
    if (!environment.headerValue(header).empty()) return true;
  return false;
}

}  // namespace

bool LocalRequest::IsLocalMachine(const WEnvironment& environment) {
  return IsLoopback(environment.clientAddress()) && !CameThroughProxy(environment);
}

bool LocalRequest::IsCrossSite(const WEnvironment& environment) {
  return environment.headerValue("sec-fetch-site") == "cross-site";
}

bool LocalRequest::MayControlServer(const WEnvironment& environment) {
  return IsLocalMachine(environment) && !IsCrossSite(environment);
}

}  // namespace webui
