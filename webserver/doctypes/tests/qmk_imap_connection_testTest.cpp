// The account dialog's connection test against the Dovecot of the test run: the counts and the
// newest message's sender over each way of connecting, the newest message's flags left as they
// were, an empty folder, a server without MOVE, and the error texts of a refused login, a closed
// port and an unknown host.
#include "qmk_imap_connection_test.h"

#include <core/mail/IIMAP4.h>

#include <tests/support/TestMailbox.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace tm = test_mailbox;
using testing::HasSubstr;
using testing::Not;

// Passed as the text function of the connection test. It gives each text back unchanged, so the
// expected strings below are the untranslated ones.
std::string Same(const std::string& text) { return text; }

// The fixture's account of the user.
struct Account {
  // Fills in a working login on the local test server. The port file selects which of its
  // listeners to use, and a test then changes only the fields its case is about.
  explicit Account(const std::string& user, const char* port_file = "imap_port") {
    cfg.server = "127.0.0.1";
    cfg.port = tm::Port(port_file);
    cfg.user = user;
    cfg.password = tm::kPassword;
  }
  std::vector<qmk_imap_test_box> Run() const { return qmk_imap_connection_test(cfg, tm::CaFile(), Same); }
  qmk_imap_test_account cfg;
};

// Finds a port that refuses connections. The port field is left at zero, so bind lets the system
// choose a free one, getsockname reads which it was, and closing the socket releases it. The
// socket never listens.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // Goes in as the size of the buffer and is overwritten with the size of the address, so it must
  // be set before the call.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Marks the newest message of the user's INBOX as read, through a client of its own.
void MarkNewestSeen(const std::string& user) {
  IIMAP4 imap;
  imap.SetServerName("127.0.0.1");
  imap.SetPortNumber(tm::Port());
  imap.SetUserName(user);
  imap.SetPassword(tm::kPassword);
  ASSERT_TRUE(imap.Connect()) << imap.GetErrDesc();
  ASSERT_TRUE(imap.SelectMailbox("INBOX"));
  const std::vector<uint32_t> all = imap.Search(0, "all", "");
  // Has to precede back(), which is undefined on an empty vector. The last search result is taken
  // as the newest message.
  ASSERT_FALSE(all.empty());
  ASSERT_TRUE(imap.SetFlagsForMessage(all.back(), 1, IIMAP4::kFlagSeen, IIMAP4::kFlagSet));
}

// Unread and read newest messages are both needed. If reading the sender marked the message as
// seen, the first case would drop from 2 unread to 1; if the flag were always cleared afterwards,
// the other cases would rise from 1 to 2.
TEST(ImapConnectionTest, ReportsTheCountsAndTheNewestSenderAndLeavesTheFlagsAsTheyWere) {
  const std::string user = "mbox05";
  struct Case {
    const char* label;
    const char* port;
    // STARTTLS is selected by setting both flags and using the plain port, while TLS from the
    // start sets only the first flag and uses its own port.
    bool ssl, starttls;
    bool newest_read;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"plain, newest unread", "imap_port", false, false, false,
       "2 mensajes en el servidor, último mensaje de luis@example.org, 2 mensajes sin leer"},
      {"TLS from the start, newest read", "imaps_port", true, false, true,
       "2 mensajes en el servidor, último mensaje de luis@example.org, 1 mensajes sin leer"},
      {"STARTTLS, newest read", "imap_port", true, true, true,
       "2 mensajes en el servidor, último mensaje de luis@example.org, 1 mensajes sin leer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from an emptied mailbox, since messages left by the one before would change
    // the expected count of 2.
    tm::Clear(user);
    tm::Mail first, newest;
    // The sender has a display name here, while the expected text shows only the address, so the
    // name must be cut off.
    newest.from = "Luis Proveedor <luis@example.org>";
    tm::Append(user, {tm::Build(first), tm::Build(newest)});
    if (c.newest_read) MarkNewestSeen(user);
    // Counted after the newest message may have been marked as read, so that any later difference
    // can only come from the connection test.
    const tm::Counts before = tm::Count(user);
    Account account(user, c.port);
    account.cfg.use_ssl = c.ssl;
    account.cfg.use_starttls = c.starttls;
    const std::vector<qmk_imap_test_box> boxes = account.Run();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Información IMAP");
    EXPECT_EQ(boxes[0].text, c.expected);
    const tm::Counts after = tm::Count(user);
    EXPECT_EQ(after.all, before.all);
    EXPECT_EQ(after.unseen, before.unseen);
  }
}

TEST(ImapConnectionTest, AnEmptyFolderIsReportedAndAServerWithMoveNeedsNoNotice) {
  const std::string user = "mbox06";
  tm::Clear(user);
  tm::Clear(user, "Archive");
  // Both folder settings must give the same single box: an empty name asks for no move, and for
  // "Archive" this server supports MOVE.
  for (const char* move_to : {"", "Archive"}) {
    SCOPED_TRACE(move_to);
    Account account(user);
    account.cfg.folder = "Archive";
    account.cfg.move_to_folder = move_to;
    const std::vector<qmk_imap_test_box> boxes = account.Run();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Información IMAP");
    EXPECT_EQ(boxes[0].text, "Connection Ok, Mailbox is empty");
  }
}

// The notice comes as a second box after the normal result and does not replace it, also when the
// opened folder is empty. Without a move-to folder the missing ability does not matter, and only
// the result is shown.
TEST(ImapConnectionTest, AServerWithoutMoveIsNamedOnlyWhenAMoveToFolderIsSet) {
  const std::string user = "mbox09";
  tm::Clear(user);
  tm::Clear(user, "Archive");
  tm::Mail newest;
  newest.from = "Luis Proveedor <luis@example.org>";
  tm::Append(user, {tm::Build(newest)});
  const char* const kNoMove = "El servidor IMAP no permite mover a otra carpeta";
  struct Case {
    const char* label;
    const char* folder;
    const char* move_to;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"messages, a move-to folder",
       "INBOX",
       "Archive",
       {"1 mensajes en el servidor, último mensaje de luis@example.org, 1 mensajes sin leer", kNoMove}},
      {"empty folder, a move-to folder", "Archive", "Archive", {"Connection Ok, Mailbox is empty", kNoMove}},
      {"no move-to folder",
       "INBOX",
       "",
       {"1 mensajes en el servidor, último mensaje de luis@example.org, 1 mensajes sin leer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Account account(user, "nomove_port");
    account.cfg.folder = c.folder;
    account.cfg.move_to_folder = c.move_to;
    std::vector<std::string> texts;
    for (const qmk_imap_test_box& box : account.Run()) {
      EXPECT_EQ(box.caption, "Información IMAP");
      texts.push_back(box.text);
    }
    EXPECT_EQ(texts, c.texts);
  }
  // Two of the three runs opened INBOX and read the newest sender, yet the message must still be
  // unread.
  EXPECT_EQ(tm::Count(user).unseen, 1u);
}

// Each failure ends in exactly one error box, with no count box beside it. The four cases stop at
// different steps: finding the host, connecting, logging in and opening the folder.
TEST(ImapConnectionTest, AFailedStepShowsItsKindCodeAndTheServersReplyButNeverThePassword) {
  const std::string user = "mbox07";
  struct Case {
    const char* label;
    std::string server;
    int port;
    std::string password;
    std::string folder;
    std::string starts;
    // False means only that the reply is not checked, not that it must be absent.
    bool has_reply;
  };
  // The host name ends in .invalid, a domain reserved so that it never resolves, which makes that
  // case independent of the network.
  const std::vector<Case> cases = {
      {"wrong password", "127.0.0.1", tm::Port(), "Wr0ng-Secret", "INBOX",
       "The server returned negative reply, Error #312", true},
      {"closed port", "127.0.0.1", ClosedPort(), tm::kPassword, "INBOX",
       "No such IP or IMAP4 service is not available, Error #4", false},
      {"unknown host", "no-such-host.invalid", tm::Port(), tm::kPassword, "INBOX",
       "No machine under this name, Error #3", false},
      {"missing folder", "127.0.0.1", tm::Port(), tm::kPassword, "No such folder",
       "The server returned negative reply, Error #311", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Account account(user);
    account.cfg.server = c.server;
    account.cfg.port = c.port;
    account.cfg.password = c.password;
    account.cfg.folder = c.folder;
    const std::vector<qmk_imap_test_box> boxes = account.Run();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error IMAP");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // What follows, such as the server's own wording, may vary.
    EXPECT_EQ(boxes[0].text.rfind(c.starts, 0), 0u) << boxes[0].text;
    if (c.has_reply) EXPECT_THAT(boxes[0].text, HasSubstr("\r\nServer responded: "));
    // Looks for the password this case used, so the mistyped one must stay out of the message as
    // well as the correct one.
    EXPECT_THAT(boxes[0].text, Not(HasSubstr(c.password)));
  }
}

}  // namespace
