#pragma once
// The connection test of an IMAP account as the account dialog runs it: connect with the typed
// values, select the folder, count the messages and the unseen ones, read the newest message's
// sender from its envelope (no flag changes, nothing downloaded) and, with a move-to folder,
// check the server's MOVE capability. The outcome is the list of boxes to show, in order.

#include <functional>
#include <string>
#include <vector>

class IIMAP4;
class qmk_imap_cfg;

// What the test reads of an account.
struct qmk_imap_test_account {
  std::string server;
  int port = 143;
  std::string user;
  std::string password;
  std::string folder = "INBOX";
  bool use_ssl = false;
  bool use_starttls = false;
  int ssl_protocol = 0;
  bool autoset_port_ssl = false;
  std::string move_to_folder;

  static qmk_imap_test_account Of(const qmk_imap_cfg& cfg);
};

struct qmk_imap_test_box {
  std::string caption;
  std::string text;
};

// Translates a text of the dialog (the session's lookup in the dialog, the text itself in tests).
using qmk_imap_test_loc = std::function<std::string(const std::string&)>;

// Runs the test, trusting the CA file beside the system's roots (empty: none).
std::vector<qmk_imap_test_box> qmk_imap_connection_test(const qmk_imap_test_account& cfg, const std::string& ca_file,
                                                        const qmk_imap_test_loc& loc);

// The text of a failed step: its kind by error code, ", Error #<code>", the server's reply and,
// above 310, its status response. Never holds the password.
std::string qmk_imap_error_text(const IIMAP4& imap);
