/*
 * Builds newline-separated assignments and passes them to sd_notify: Ready("Running") sends
 * "READY=1" and "STATUS=Running" in one message.
 */
#include "ServiceNotifier.h"

#include <systemd/sd-daemon.h>

namespace platform {

namespace {

std::string WithStatus(std::string message, const std::string& status) {
  // An empty status adds no line, since "STATUS=" would send an empty status text.
  if (!status.empty()) message += "\nSTATUS=" + status;
  return message;
}

}  // namespace

bool ServiceNotifier::Ready(const std::string& status) { return Send(WithStatus("READY=1", status)); }

bool ServiceNotifier::Stopping(const std::string& status) { return Send(WithStatus("STOPPING=1", status)); }

bool ServiceNotifier::Status(const std::string& status) { return Send("STATUS=" + status); }

bool ServiceNotifier::Send(const std::string& message) {
  // 0: no manager listening, which is not a failure.
  return sd_notify(0, message.c_str()) >= 0;
}

}  // namespace platform
