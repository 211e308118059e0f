/*
 * Runs one pass over an IMAP account and turns what happened into captioned message boxes.
 * Configure copies the account into the client. A failed connect ends the run with a single error
 * box, while a failed folder selection replaces the summary and the MOVE check. MailboxSummary
 * runs only for a folder that holds messages, and failed steps get their text from
 * qmk_imap_error_text. Captions and most texts pass through the caller's translator; error texts
 * stay in English.
 */
#include "qmk_imap_connection_test.h"

#include <core/mail/IIMAP4.h>
#include <core/mail/qmk_imap_cfg.h>

#include <algorithm>

namespace {

constexpr const char* kInfo = "Información IMAP";
constexpr const char* kError = "Error IMAP";

std::string ErrorKind(const IIMAP4& imap) {
  switch (imap.GetErrCode()) {
    case 3:
      return "No machine under this name";
    case 4:
      return "No such IP or IMAP4 service is not available";
    case 5:
      return "Timeout occurred";
    case 6:
      return "Connection aborted by the server";
    case 8:
      return "Unknown connection error";
    case 311:
    case 312:
      return "The server returned negative reply";
    default:
      return imap.GetErrDesc();
  }
}

// "%d" and "%s" in order, as the translated formats hold them.
std::string Filled(std::string format, const std::vector<std::string>& values) {
  // The search resumes behind each inserted value, so a '%' inside a sender's name is not taken
  // for the next mark. With {"12", "Ana", "3"}, "%d ... %s, %d ..." becomes "12 ... Ana, 3 ...".
  // The letter after '%' isn't checked; only the order counts. Surplus values are dropped.
  size_t at = 0;
  for (const std::string& value : values) {
    const size_t mark = format.find('%', at);
    if (mark == std::string::npos || mark + 1 >= format.size()) break;
    format.replace(mark, 2, value);
    at = mark + value.size();
  }
  return format;
}

void Configure(IIMAP4& imap, const qmk_imap_test_account& cfg, const std::string& ca_file) {
  imap.SetServerName(cfg.server);
  imap.SetPortNumber(cfg.port);
  imap.SetUserName(cfg.user);
  imap.SetPassword(cfg.password);
  imap.SetCaFile(ca_file);
  // Without use_ssl the STARTTLS, protocol and autoset values of the account are ignored.
  if (!cfg.use_ssl) return;
  ISSL& ssl = imap.GetSsl();
  ssl.SetEnabled(1);
  ssl.SetUseStartTLS(cfg.use_starttls);
  ssl.SetProtocol(cfg.ssl_protocol);
  ssl.SetAutosetPortAndSSL(cfg.autoset_port_ssl);
}

// The counts and the newest message's sender; an error box when a step fails.
qmk_imap_test_box MailboxSummary(IIMAP4& imap, int count, const qmk_imap_test_loc& loc) {
  std::vector<uint32_t> all = imap.Search(0, "all", "");
  std::vector<uint32_t> unseen = imap.Search(0, "unseen", "");
  std::string sender;
  // max_element needs a non-empty list, as its result is dereferenced. The highest id counts as
  // the newest message, whatever order the search returns.
  if (!imap.GetIsError() && !all.empty()) sender = imap.GetEnvelopeFrom(*std::max_element(all.begin(), all.end()));
  if (imap.GetIsError()) return {loc(kError), qmk_imap_error_text(imap)};
  const std::string text =
      Filled(loc("%d mensajes en el servidor, último mensaje de %s") + ", " + loc("%d mensajes sin leer"),
             {std::to_string(count), sender, std::to_string(unseen.size())});
  return {loc(kInfo), text};
}

}  // namespace

qmk_imap_test_account qmk_imap_test_account::Of(const qmk_imap_cfg& cfg) {
  // Values are matched to fields by position, so this order must follow the struct. Two swapped
  // strings would still compile.
  return {cfg.server,
          cfg.port,
          cfg.cfguser,
          cfg.password,
          cfg.folder,
          cfg.use_ssl != 0,
          cfg.use_starttls != 0,
          cfg.ssl_protocol,
          cfg.autoset_port_ssl != 0,
          cfg.move_to_folder};
}

std::string qmk_imap_error_text(const IIMAP4& imap) {
  const int code = imap.GetErrCode();
  std::string text = ErrorKind(imap) + ", Error #" + std::to_string(code);
  if (!imap.GetServerResponse().empty()) text += "\r\nServer responded: " + imap.GetServerResponse();
  // Code 311 gets this extra line, code 8 does not.
  if (code > 310) text += "\r\n Status response: " + imap.GetErrDesc();
  return text;
}

std::vector<qmk_imap_test_box> qmk_imap_connection_test(const qmk_imap_test_account& cfg, const std::string& ca_file,
                                                        const qmk_imap_test_loc& loc) {
  IIMAP4 imap;
  Configure(imap, cfg, ca_file);
  if (!imap.Connect()) return {{loc(kError), qmk_imap_error_text(imap)}};
  std::vector<qmk_imap_test_box> boxes;
  if (!imap.SelectMailbox(cfg.folder)) {
    boxes.push_back({loc(kError), qmk_imap_error_text(imap)});
  } else {
    const int count = imap.GetMessageCount();
    if (count == 0)
      boxes.push_back({loc(kInfo), "Connection Ok, Mailbox is empty"});
    else
      boxes.push_back(MailboxSummary(imap, count, loc));
    // Checked even when the mailbox is empty or its summary failed, so one run can give two boxes.
    if (!cfg.move_to_folder.empty() && !imap.HasCapability("MOVE"))
      boxes.push_back({loc(kInfo), loc("El servidor IMAP no permite mover a otra carpeta")});
  }
  if (imap.GetConnected()) imap.Disconnect();
  return boxes;
}
