/*
 * Builds one plain-text message and sends it over SMTP with vmime. The settings and the recipient
 * are checked first, then the transport is opened, the message built and sent, and the connection
 * closed, all in one try block. Each outcome is traced, and a std::exception raised on the way
 * becomes the return value 0.
 */
#include "qmk_mail.h"

#include "client/varn_client.h"
#include "log/CNFLogAv.h"

#include "VmimeSupport.h"

namespace {

// An address goes into a header as it is: no blanks or control characters, one "@".
bool PlainAddress(const std::string& address) {
  // Differing first and last positions of "@" mean more than one: in "a@b@c" they are 1 and 3, so
  // the address is refused.
  if (address.empty() || address.find('@') == std::string::npos || address.find('@') != address.rfind('@'))
    return false;
  // The bytes are compared unsigned; as signed char, the UTF-8 bytes from 0x80 up could be
  // negative and would fail the test against the blank.
  for (unsigned char c : address)
    if (c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',') return false;
  return true;
}

std::string OneLine(std::string text) {
  // Each CR or LF becomes a blank, so "a\r\nb" gives two blanks between the letters and cannot
  // start a new header or log line.
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

vmime::shared_ptr<vmime::message> BuildMessage(const MailServerSettings& mail, const std::string& address,
                                               const std::string& subject, const std::string& body) {
  vmime::messageBuilder builder;
  builder.setExpeditor(
      vmime::mailbox(vmime::text(OneLine(mail.sender_name), vmime::charsets::UTF_8), vmime::emailAddress(mail.sender)));
  vmime::addressList recipients;
  recipients.appendAddress(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(address)));
  builder.setRecipients(recipients);
  builder.setSubject(vmime::text(OneLine(subject), vmime::charsets::UTF_8));
  builder.getTextPart()->setCharset(vmime::charsets::UTF_8);
  builder.getTextPart()->setText(vmime::make_shared<vmime::stringContentHandler>(body));
  vmime::shared_ptr<vmime::message> message = builder.construct();
  // A malformed reply address is left out without a trace, and the mail still goes out.
  if (!mail.reply_to.empty() && PlainAddress(mail.reply_to))
    message->getHeader()->ReplyTo()->setValue(vmime::mailbox(vmime::emailAddress(mail.reply_to)));
  return message;
}

vmime::shared_ptr<vmime::net::transport> OpenTransport(const MailServerSettings& mail) {
  auto session = vmime::net::session::create();
  // Only Tls encrypts from the first byte (smtps); StartTls begins as plain smtp and is upgraded
  // by the properties below.
  vmime::utility::url url(mail.security == SmtpSecurity::Tls ? "smtps" : "smtp", mail.host, mail.port);
  auto transport = session->getTransport(url);
  if (mail.security == SmtpSecurity::StartTls) {
    transport->setProperty("connection.tls", true);
    // Without this, a server that does not offer STARTTLS would be used unencrypted instead of
    // making the connection fail.
    transport->setProperty("connection.tls.required", true);
  }
  if (!mail.user.empty()) {
    transport->setProperty("options.need-authentication", true);
    transport->setProperty("auth.username", mail.user);
    transport->setProperty("auth.password", mail.password);
  }
  if (mail.security != SmtpSecurity::None) {
    transport->setCertificateVerifier(MailCertificateVerifier(""));
  }
  transport->setTimeoutHandlerFactory(MailTimeouts());
  return transport;
}

}  // namespace

int qmk_mail::fast_notification(varn_client& client, const std::string& address, const std::string& subject,
                                const std::string& body) {
  CNFLogAv log(client.get_PROGRAM_NAME(), "qmk_mail::fast_notification");
  const MailServerSettings& mail = client.station_config().mail;
  if (mail.host.empty()) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "no mail server configured; mail to " + address + " not sent");
    return 0;
  }
  // Checked before any connection is opened; the refused text is put on one line because it may
  // contain line breaks.
  if (!PlainAddress(address)) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "refused recipient address \"" + OneLine(address) + "\"");
    return 0;
  }
  // The trace names the server, never the credentials.
  std::string server = mail.host + ":" + std::to_string(mail.port);
  try {
    InitVmime();
    auto transport = OpenTransport(mail);
    transport->connect();
    transport->send(BuildMessage(mail, address, subject, body));
    transport->disconnect();
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "mail to " + address + " sent through " + server);
    return 1;
  } catch (const vmime::exceptions::command_error& e) {
    // Caught ahead of std::exception, its base class, because only this type carries the server's
    // reply, which can span several lines.
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
               "mail to " + address + " through " + server + " failed: " + OneLine(e.what()) + " (" +
                   OneLine(e.response()) + ")");
  } catch (const std::exception& e) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
               "mail to " + address + " through " + server + " failed: " + OneLine(e.what()));
  }
  return 0;
}
