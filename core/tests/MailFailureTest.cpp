/*
 * Checks that a mail that cannot be sent makes fast_notification return 0 and leaves the reason in
 * the trace, without the mail password. Each case builds its own MailStation from a piece of
 * configuration, sends one notification through that station's client and searches its trace.
 */
#include "MailStation.h"

#include <core/mail/qmk_mail.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port that nothing listens on.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address asks for port 0, so the system picks a free port, which getsockname reads
  // back. Closing the socket leaves that port without a listener.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace

TEST(MailFailure, FailuresAreTracedAndGiveZero) {
  std::string port = std::to_string(ClosedPort());
  std::string unreachable = "<mail host=\"127.0.0.1\" port=\"" + port +
                            "\" user=\"mailer\" password=\"M41l-S3cret\" sender=\"capture@example.org\"/>";
  // A recipient with a line break is refused, and the trace shows CR and LF as one space each,
  // which keeps the address on one trace line.
  struct Case {
    std::string mail;
    std::string address;
    std::string trace;
  } cases[] = {
      {"", "ana@example.org", "-3 qmk_mail::fast_notification qmk_mail.cpp:"},
      {"", "ana@example.org", "no mail server configured; mail to ana@example.org not sent"},
      {unreachable, "ana@example.org", "mail to ana@example.org through 127.0.0.1:" + port + " failed: "},
      {unreachable, "ana@example.org\r\nBcc: eve@example.org",
       "refused recipient address \"ana@example.org  Bcc: eve@example.org\""},
      {unreachable, "", "refused recipient address \"\""},
      {unreachable, "ana example.org", "refused recipient address \"ana example.org\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mail + " " + c.address);
    MailStation station(c.mail);
    ASSERT_EQ(station.loaded(), 1) << station.config_error();
    EXPECT_EQ(qmk_mail::fast_notification(station.client(), c.address, "Asunto", "Texto"), 0);
    std::string trace = station.Trace();
    EXPECT_NE(trace.find(c.trace), std::string::npos) << trace;
    EXPECT_EQ(trace.find("M41l-S3cret"), std::string::npos) << trace;
  }
}
