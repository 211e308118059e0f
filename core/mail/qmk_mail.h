#pragma once
// Notification mails: one plain-text UTF-8 message to one address, sent over SMTP (vmime)
// through the mail server of the client's station configuration.

#include <string>

class varn_client;

class qmk_mail {
 public:
  // Nonzero when the server accepted the message. Failures (no server configured, a refused
  // address, an unreachable or refusing server) are traced and give 0; nothing is thrown.
  static int fast_notification(varn_client& client, const std::string& address, const std::string& subject,
                               const std::string& body);
};
