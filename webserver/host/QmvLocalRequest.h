#pragma once
// Whether a page's request comes from this machine itself and not through a proxy: the only
// requests allowed to stop the server or run the self-test. A reverse proxy on the same host
// has a loopback address too, so any forwarding header makes the request a foreign one.

namespace webui {
class WEnvironment;
}

class QmvLocalRequest {
 public:
  static bool IsLocalMachine(const webui::WEnvironment& environment);
};
