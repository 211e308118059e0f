/*
 * Sends mail to an SMTP sink and reads back what landed in the sink's Maildir, so the checks see
 * messages as delivered. A MailStation points a client at the sink's port, and both tests stop at
 * once when there is none. Each test puts a new GUID in its mails, by which ReceivedMessage finds
 * them among whatever else the folder holds, looking again and again because delivery may lag. One
 * test parses a notification and compares its headers and body; the other sets up a job with users
 * and roles and checks who is told of a batch.
 */
#include "MailStation.h"

#include <common/GuidString.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/mail/qmk_mail.h>
#include <core/users/qmv_user.h>

#include <tests/support/SmtpSinkFixture.h>
#include <vmime/vmime.hpp>

#include <chrono>
#include <thread>

namespace {

std::string FixtureValue(const std::string& name) { return SmtpSinkValue(name); }

// The message of the sink's Maildir that contains `token`; empty after `attempts` looks,
// 100 ms apart, without one.
std::string ReceivedMessage(const std::string& token, int attempts = 100) {
  // VARN_TEST_SMTP_DIR must be set by now, since a std::string cannot be built from a null
  // pointer; both tests check the sink's port before they get here. By the Maildir convention,
  // "new" holds delivered messages that no reader has taken yet.
  std::filesystem::path inbox = std::string(std::getenv("VARN_TEST_SMTP_DIR")) + "/maildir/new";
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // With an error code, a folder that does not exist yet gives an empty listing instead of an
    // exception, and counts as a look without a message.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(inbox, error)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      // The search runs on the raw message, before any decoding, so a token must be plain ASCII
      // that transfer encoding leaves whole.
      if (text.str().find(token) != std::string::npos) return text.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// A header text may be split into several encoded words; this joins them into one UTF-8 string.
std::string Utf8(const vmime::text& text) { return text.getConvertedText(vmime::charsets::UTF_8); }

// Line ends as LF, and none at the end: the sink's mailbox writer adds one.
std::string Lines(std::string text) {
  // Every CR goes, then the trailing LFs: "a\r\n\r\n" becomes "a", while blank lines at the start
  // stay.
  std::erase(text, '\r');
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

TEST(MailSink, NotificationArrivesAsSent) {
  std::string port = FixtureValue("port");
  // A missing sink fails the test instead of skipping it.
  ASSERT_FALSE(port.empty()) << "no SMTP sink (VARN_TEST_SMTP_DIR)";
  MailStation station(
      "<mail host=\"127.0.0.1\" port=\"" + port +
      "\" sender=\"capture@example.org\" sender_name=\"Varnex Capture\" reply_to=\"help@example.org\"/>");
  ASSERT_EQ(station.loaded(), 1) << station.config_error();

  std::string token = NewGuidString();
  // The ñ forces the subject through header encoding, which the comparison below has to undo.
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
  // Has to stop the test on failure, as mailbox 0 is read next.
  ASSERT_EQ(to->getMailboxCount(), 1u);
  EXPECT_EQ(to->getMailboxAt(0)->getEmail().toString(), "ana@example.org");
  EXPECT_EQ(header->ReplyTo()->getValue<vmime::mailbox>()->getEmail().toString(), "help@example.org");
  EXPECT_EQ(Utf8(*header->Subject()->getValue<vmime::text>()), subject);

  // The parser takes a shared pointer, hence the copy of the message.
  vmime::messageParser parser(vmime::make_shared<vmime::message>(message));
  ASSERT_EQ(parser.getTextPartCount(), 1u);
  std::string text;
  // extract undoes the transfer encoding and writes into `text`, which is complete only after the
  // flush.
  vmime::utility::outputStreamStringAdapter out(text);
  parser.getTextPartAt(0)->getText()->extract(out);
  out.flush();
  EXPECT_EQ(Lines(text), Lines(body));
  EXPECT_NE(station.Trace().find("mail to ana@example.org sent through 127.0.0.1:" + port), std::string::npos);
}

// A processed batch is told to every active user with a role on the job and an address, and
// only when the job asks for it.
TEST(MailSink, AProcessedBatchIsToldToTheJobsUsers) {
  std::string port = FixtureValue("port");
  ASSERT_FALSE(port.empty()) << "no SMTP sink (VARN_TEST_SMTP_DIR)";
  MailStation station("<mail host=\"127.0.0.1\" port=\"" + port + "\" sender=\"capture@example.org\"/>");
  ASSERT_EQ(station.loaded(), 1) << station.config_error();
  varn_client& client = station.client();
  // Set before CheckQMVDatabaseVersion, the first call here to work on the station's new database;
  // the job, users and roles below need that call done.
  client.setup_options().admin_password = "first-admin-secret";
  std::string error, detail;
  ASSERT_TRUE(client.CheckQMVDatabaseVersion(error, detail)) << error;
  C_Varnex_Job job(client, 0);
  job.basedir = job.Name = "Avisos";
  ASSERT_TRUE(job.Save(0));
  const std::string token = NewGuidString();
  // Those not told miss one condition each: eva has the roles but is inactive, pau is active but
  // has no role.
  struct Person {
    std::string name;
    int active;
    bool role;
    bool told;
  } people[] = {{"ana", 1, true, true}, {"luis", 1, true, true}, {"eva", 0, true, false}, {"pau", 1, false, false}};
  for (const Person& person : people) {
    qmv_user user(client);
    ASSERT_TRUE(user.create_user(person.name, person.name + "-" + token + "@example.org", person.name, "secret-pw-1",
                                 "operator", person.active));
    // Loaded back by name for the id that the role rows need.
    ASSERT_TRUE(user.load_user("", person.name, ""));
    if (!person.role) continue;
    // Counted by role rows, ana and luis would make four; the expected result below is 2.
    for (const char* role : {"index", "approval"}) {  // two roles, one mail
      qmk_recordset rs(client);
      rs.add_param_id("j", job.GetGuid());
      rs.add_param_id("u", user.id());
      rs.add_param("r", role);
      rs.execute_or_throw("INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES (:j, :u, :r)");
    }
  }
  C_Varnex_Batch batch(client, 0, nullptr);
  ASSERT_TRUE(batch.Load("Avisos", "Lote " + token, 0, 0, "created"));
  EXPECT_EQ(batch.OnBatchProcessed_Recipients(""), 0) << "off by default";
  // Written after the batch was loaded, so the next call has to see the new value without loading
  // the batch again.
  ASSERT_TRUE(qmk_job::set_param(client, job.GetGuid(), "OnBatchProcessed_RecipientsActive", "1"));
  EXPECT_EQ(batch.OnBatchProcessed_Recipients(""), 2) << station.Trace();
  // The mails were accepted before the call returned: once those told are in, the others
  // would be too.
  for (const Person& person : people) {
    SCOPED_TRACE(person.name);
    if (person.told) {
      // A mail that never came gives "", where find returns npos, so this fails for a missing mail
      // as well as for one without the batch's name.
      EXPECT_NE(ReceivedMessage(person.name + "-" + token + "@example.org").find("Lote " + token), std::string::npos);
    }
  }
  for (const Person& person : people) {
    SCOPED_TRACE(person.name);
    if (!person.told) {
      // One look is enough after the loop above; the default 100 would add some ten seconds for
      // each person.
      EXPECT_TRUE(ReceivedMessage(person.name + "-" + token + "@example.org", 1).empty());
    }
  }
}
