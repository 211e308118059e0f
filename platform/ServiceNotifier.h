#pragma once
// The service manager's view of the program: status reports become sd_notify messages
// (READY=1, STOPPING=1, STATUS=…). Outside systemd (no NOTIFY_SOCKET) every report is a no-op.

#include <string>

namespace platform {

class ServiceNotifier {
 public:
  // Each returns false when a manager is listening but the message could not be sent.
  static bool Ready(const std::string& status = {});
  static bool Stopping(const std::string& status = {});
  static bool Status(const std::string& status);

 private:
  static bool Send(const std::string& message);
};

}  // namespace platform
