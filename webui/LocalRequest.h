#pragma once
// Whether a page's request comes from this machine itself and not through a proxy: the only
// requests allowed to stop a server or run its self-test. A reverse proxy on the same host
// has a loopback address too, so any forwarding header makes the request a foreign one.

namespace webui {

class WEnvironment;

class LocalRequest {
 public:
  static bool IsLocalMachine(const WEnvironment& environment);
  // A navigation that another site started ("Sec-Fetch-Site: cross-site"): a page elsewhere
  // must not act through the browser of a person on this machine.
  static bool IsCrossSite(const WEnvironment& environment);
  // Both tests at once: local and not started by another site.
  static bool MayControlServer(const WEnvironment& environment);
};

}  // namespace webui
