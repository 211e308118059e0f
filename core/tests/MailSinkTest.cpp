#include "MailStation.h"

#include <common/GuidString.h>
#include <core/mail/qmk_mail.h>

#include <vmime/vmime.hpp>

#include <chrono>
#include <thread>

namespace {

std::string FixtureValue(const std::string& name) {
  const char* folder = std::getenv("VARN_TEST_SMTP_DIR");
  if (!folder) return {};
  std::ifstream in(std::string(folder) + "/" + name);
  std::string value;
  std::getline(in, value);
  return value;
}

// The message of the sink's Maildir that contains `token`; empty after 10 s without one.
std::string ReceivedMessage(const std::string& token) {
  std::filesystem::path inbox = std::string(std::getenv("VARN_TEST_SMTP_DIR")) + "/maildir/new";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(inbox, error)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find(token) != std::string::npos) return text.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

std::string Utf8(const vmime::text& text) { return text.getConvertedText(vmime::charsets::UTF_8); }

// Line ends as LF, and none at the end: the sink's mailbox writer adds one.
std::string Lines(std::string text) {
  std::erase(text, '\r');
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

TEST(MailSink, NotificationArrivesAsSent) {
  std::string port = FixtureValue("port");
  ASSERT_FALSE(port.empty()) << "no SMTP sink (VARN_TEST_SMTP_DIR)";
  MailStation station(
      "<mail host=\"127.0.0.1\" port=\"" + port +
      "\" sender=\"capture@example.org\" sender_name=\"Varnex Capture\" reply_to=\"help@example.org\"/>");
  ASSERT_EQ(station.loaded(), 1) << station.config_error();

  std::string token = NewGuidString();
  std::string subject = "Varnex: Reseteado de contraseña " + token;
  std::string body =
      "\r\nHola Ana Peña:\r\n\r\nSe ha registrado una solicitud de restablecer contraseña en nuestra web, "
      "haga click en el link para finalizarla:\r\nhttp://localhost:10000?acc=" +
      token + "\r\n";
  ASSERT_EQ(qmk_mail::fast_notification(station.client(), "ana@example.org", subject, body), 1) << station.Trace();

  std::string received = ReceivedMessage(token);
  ASSERT_FALSE(received.empty()) << "the sink got no message with " << token;
  vmime::message message;
  message.parse(received);
  auto header = message.getHeader();
  auto from = header->From()->getValue<vmime::mailbox>();
  EXPECT_EQ(from->getEmail().toString(), "capture@example.org");
  EXPECT_EQ(Utf8(from->getName()), "Varnex Capture");
  auto to = header->To()->getValue<vmime::addressList>()->toMailboxList();
  ASSERT_EQ(to->getMailboxCount(), 1u);
  EXPECT_EQ(to->getMailboxAt(0)->getEmail().toString(), "ana@example.org");
  EXPECT_EQ(header->ReplyTo()->getValue<vmime::mailbox>()->getEmail().toString(), "help@example.org");
  EXPECT_EQ(Utf8(*header->Subject()->getValue<vmime::text>()), subject);

  vmime::messageParser parser(vmime::make_shared<vmime::message>(message));
  ASSERT_EQ(parser.getTextPartCount(), 1u);
  std::string text;
  vmime::utility::outputStreamStringAdapter out(text);
  parser.getTextPartAt(0)->getText()->extract(out);
  out.flush();
  EXPECT_EQ(Lines(text), Lines(body));
  EXPECT_NE(station.Trace().find("mail to ana@example.org sent through 127.0.0.1:" + port), std::string::npos);
}
