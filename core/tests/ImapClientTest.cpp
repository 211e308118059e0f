// The IMAP wrappers against the Dovecot of the test run: connections plain, TLS and STARTTLS,
// the errors a caller shows, and UIDs in every search, flag change, delete and move.
#include <core/mail/IIMAP4.h>

#include <tests/support/TestMailbox.h>

#include <gtest/gtest.h>

namespace {

namespace tm = test_mailbox;

// Use() picks and empties the mailbox, then Configure() points a client at it. The order matters,
// because Configure() copies the user name that Use() stored.
class ImapClientTest : public testing::Test {
 protected:
  // Each test its own mailbox user, emptied first.
  void Use(const std::string& user) {
    user_ = user;
    tm::Clear(user_);
    // The move test counts the messages in Archive, so one left from an earlier run would spoil
    // its result.
    tm::Clear(user_, "Archive");
  }
  // Sets what every connection needs and leaves TLS alone. A test changes single settings
  // afterwards, before it calls Connect().
  void Configure(IIMAP4& imap, const char* port_file = "imap_port") {
    imap.SetServerName("127.0.0.1");
    imap.SetPortNumber(tm::Port(port_file));
    imap.SetUserName(user_);
    imap.SetPassword(tm::kPassword);
    imap.SetCaFile(tm::CaFile());
  }
  std::string user_;
};

TEST_F(ImapClientTest, EachWayOfConnectingReachesTheMailbox) {
  Use("mbox01");
  tm::Append(user_, {tm::Build({})});
  struct Case {
    const char* label;
    const char* port;
    // STARTTLS needs ssl on as well: the connection opens on the plain port and is then upgraded.
    // In the autoset case ssl is on, starttls is off and the port is the plain one. A TLS
    // handshake sent straight to that port would fail, so the client has to find a way that works.
    bool ssl, starttls, autoset;
  };
  const std::vector<Case> cases = {
      {"plain", "imap_port", false, false, false},
      {"TLS from the start", "imaps_port", true, false, false},
      {"STARTTLS", "imap_port", true, true, false},
      {"autoset on the plain port", "imap_port", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    IIMAP4 imap;
    Configure(imap, c.port);
    imap.GetSsl().SetEnabled(c.ssl);
    imap.GetSsl().SetUseStartTLS(c.starttls);
    imap.GetSsl().SetAutosetPortAndSSL(c.autoset);
    ASSERT_TRUE(imap.Connect()) << imap.GetErrDesc();
    ASSERT_TRUE(imap.SelectMailbox("INBOX")) << imap.GetErrDesc();
    EXPECT_EQ(imap.GetMessageCount(), 1);
    // IMAP does not allow a UIDVALIDITY of 0, so 0 would mean that the value was not taken from
    // the server's answer.
    EXPECT_NE(imap.GetUidValidity(), 0u);
    EXPECT_TRUE(imap.GetConnected());
    imap.Disconnect();
    EXPECT_FALSE(imap.GetConnected());
  }
}

TEST_F(ImapClientTest, ACertificateOutsideTheTrustedRootsIsRefused) {
  Use("mbox02");
  IIMAP4 imap;
  Configure(imap, "imaps_port");
  // Takes away the authority that Configure() has just set. Server, port and login stay right, so
  // the certificate is the only reason left for refusing.
  imap.SetCaFile("");
  imap.GetSsl().SetEnabled(1);
  EXPECT_FALSE(imap.Connect());
  EXPECT_EQ(imap.GetErrCode(), IIMAP4::kCertificate);
}

TEST_F(ImapClientTest, ConnectionAndMailboxErrorsCarryTheirCodeAndTheServersAnswer) {
  Use("mbox03");
  // Each failure gets a client of its own, so no error code or server answer can be left over from
  // the one before.
  IIMAP4 imap;
  Configure(imap);
  imap.SetPassword("wrong");
  EXPECT_FALSE(imap.Connect());
  EXPECT_EQ(imap.GetErrCode(), IIMAP4::kLoginRefused);
  EXPECT_NE(imap.GetServerResponse().find("Authentication failed"), std::string::npos) << imap.GetServerResponse();

  IIMAP4 closed_port;
  Configure(closed_port);
  // Nothing is expected to listen on this local port, so the failure comes before any server can
  // answer.
  closed_port.SetPortNumber(9);
  EXPECT_FALSE(closed_port.Connect());
  EXPECT_EQ(closed_port.GetErrCode(), IIMAP4::kServiceUnavailable);

  IIMAP4 good;
  Configure(good);
  ASSERT_TRUE(good.Connect()) << good.GetErrDesc();
  // The login has succeeded here. The server itself declines the folder, which gives
  // kNegativeReply along with its own text.
  EXPECT_FALSE(good.SelectMailbox("NoSuchFolder"));
  EXPECT_EQ(good.GetErrCode(), IIMAP4::kNegativeReply);
  EXPECT_NE(good.GetServerResponse().find("Mailbox doesn't exist"), std::string::npos) << good.GetServerResponse();
}

TEST_F(ImapClientTest, SearchFlagsDeleteAndMoveActOnUids) {
  Use("mbox04");
  std::vector<std::string> raws;
  // Subjects count from 1 and the vector of UIDs from 0, so uids[2] belongs to "Mensaje 3".
  for (int i = 1; i <= 4; ++i) {
    tm::Mail mail;
    mail.subject = "Mensaje " + std::to_string(i);
    raws.push_back(tm::Build(mail));
  }
  tm::Append(user_, raws);
  IIMAP4 imap;
  Configure(imap);
  ASSERT_TRUE(imap.Connect()) << imap.GetErrDesc();
  ASSERT_TRUE(imap.SelectMailbox("INBOX"));
  // The UIDs are expected in the order in which the messages were appended; every index below
  // relies on that.
  std::vector<uint32_t> uids = imap.Search(0, "unseen", "");
  ASSERT_EQ(uids.size(), 4u) << imap.GetErrDesc() << ": " << imap.GetServerResponse();

  std::unique_ptr<IMessage> third = imap.RetrieveSingleMessage(uids[2], 0);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->GetSubject(), "Mensaje 3");
  EXPECT_EQ(imap.Search(0, "unseen", "").size(), 4u);  // retrieving leaves the flags alone
  ASSERT_TRUE(imap.SetFlagsForMessage(uids[2], 0, IIMAP4::kFlagSeen, IIMAP4::kFlagSet));
  EXPECT_EQ(imap.Search(0, "unseen", ""), (std::vector<uint32_t>{uids[0], uids[1], uids[3]}));
  ASSERT_TRUE(imap.SetFlagsForMessage(uids[2], 0, IIMAP4::kFlagSeen, IIMAP4::kFlagClear));

  // Deleting the first leaves the numbers of the others shifted, not their UIDs.
  ASSERT_TRUE(imap.DeleteMessages(uids[0], uids[0], 0)) << imap.GetErrDesc();
  // First and last UID are the same, a range of one message. With the first message deleted, the
  // third is now at position 2 and the fourth at position 3. A move by position 3 would therefore
  // take "Mensaje 4".
  ASSERT_TRUE(imap.MoveMessages("Archive", uids[2], uids[2], 0)) << imap.GetErrDesc();
  EXPECT_EQ(imap.Search(0, "all", ""), (std::vector<uint32_t>{uids[1], uids[3]}));
  EXPECT_EQ(imap.RetrieveSingleMessage(uids[3], 0)->GetSubject(), "Mensaje 4");
  // A UID that has been deleted gives a null pointer and kNoSuchMessage, not the message that
  // moved up into its place.
  EXPECT_FALSE(imap.RetrieveSingleMessage(uids[0], 0));
  EXPECT_EQ(imap.GetErrCode(), IIMAP4::kNoSuchMessage);
  EXPECT_FALSE(imap.MoveMessages("NoSuchFolder", uids[1], uids[1], 0));
  imap.Disconnect();
  // Counted by the test's own helper after the client has disconnected. Of four messages one was
  // deleted and one moved, so two remain; the refused move to NoSuchFolder must not have cost the
  // INBOX another.
  EXPECT_EQ(tm::Count(user_, "Archive").all, 1u);
  EXPECT_EQ(tm::Count(user_).all, 2u);
}

}  // namespace
