// The input server's mails to the station's administrator, through the SMTP sink of the test
// run: a hot-folder task paused by an import error, a file that goes on changing past the
// lock limit (one mail), and a file that cannot be archived.

#include "HotfolderTaskStation.h"

#include <core/db/qmk_db.h>

#include <tests/support/SmtpSinkFixture.h>
#include <vmime/vmime.hpp>

#include <atomic>
#include <thread>

namespace {

// One received mail reduced to what the tests compare: the address of the first recipient, and
// subject and body as decoded text. Carriage returns and trailing newlines are already gone from
// the body.
struct Mail {
  std::string to, subject, text;
};

// The sink's messages whose subject or decoded text holds `token`.
std::vector<Mail> MailsWith(const std::string& token) {
  // Directory iteration has no fixed order, so the tests check that exactly one mail matched
  // before they read element 0.
  std::vector<Mail> found;
  const std::filesystem::path inbox = std::string(std::getenv("VARN_TEST_SMTP_DIR")) + "/maildir/new";
  // With the error code, an inbox that does not exist yet gives an empty loop instead of an
  // exception, so a test can poll before the first mail has arrived.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(inbox, error)) {
    vmime::message message;
    message.parse(ReadWholeFile(entry.path()));
    Mail mail;
    mail.subject = message.getHeader()->Subject()->getValue<vmime::text>()->getConvertedText(vmime::charsets::UTF_8);
    mail.to = message.getHeader()
                  ->To()
                  ->getValue<vmime::addressList>()
                  ->toMailboxList()
                  ->getMailboxAt(0)
                  ->getEmail()
                  .toString();
    // The parser resolves the MIME structure and transfer encoding. A mail without a text part
    // keeps an empty text and can still match by its subject.
    vmime::messageParser parser(vmime::make_shared<vmime::message>(message));
    if (parser.getTextPartCount() > 0) {
      vmime::utility::outputStreamStringAdapter out(mail.text);
      parser.getTextPartAt(0)->getText()->extract(out);
      out.flush();
    }
    // Mail lines end in CR LF, while the expected texts are written with plain newlines.
    std::erase(mail.text, '\r');
    while (!mail.text.empty() && mail.text.back() == '\n') mail.text.pop_back();  // the sink adds one
    // The sink serves the whole test run, so tests pick tokens of their own: the job reference
    // with its id, or a full path below the test's folder.
    if (mail.subject.find(token) != std::string::npos || mail.text.find(token) != std::string::npos)
      found.push_back(mail);
  }
  return found;
}

// Adds a mail section and an input root to the hot-folder station. Both are in place before a test
// starts the server, and each test writes its files and settings before StartInput.
class InputServerMailTest : public HotfolderTaskStation {
 protected:
  void SetUp() override {
    HotfolderTaskStation::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string port = SmtpSinkValue("port");
    ASSERT_FALSE(port.empty()) << "no SMTP sink (VARN_TEST_SMTP_DIR)";
    // The temporary stream closes at the end of the statement, so the settings are completely on
    // disk before a server can read them.
    std::ofstream(folder_.Path() + "/varn_station.xml")
        << "<?xml version=\"1.0\"?>\n<station><database engine=\"sqlite\" path=\"varn.db\"/><mail host=\"127.0.0.1\" "
           "port=\""
        << port << "\" sender=\"capture@example.org\" admin=\"admin@example.org\"/></station>\n";
    root_ = folder_.Path() + "/input_root";
    std::filesystem::create_directories(root_);
    ASSERT_TRUE(qmk_db(*client_).qmv_sys_set_param("qmv_input_root", root_));
  }
  // A file below the job's folder under the input root.
  std::string DropInput(const std::string& relative, const std::string& text) {
    // The folder directly under the input root is named job@id, the same form as the job
    // reference.
    const std::filesystem::path path =
        std::filesystem::path(root_) / (std::string(kJob) + "@" + JobId(kJob)) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }
  // With the directory name option on and an empty base name, a folder such as Batches/Sigue gives
  // a batch called Sigue.
  void ImportBatchesFolder() {
    SetJobParam(kJob, "hotfolder_activate", "1");
    SetJobParam(kJob, "hotfolder_batchesdir", "1");
    SetJobParam(kJob, "hotfolder_opt_dirname", "1");
    SetJobParam(kJob, "hotfolder_opt_batch_base_name", "");
  }
  // Succeeds on count or more, so a surplus mail does not fail here; callers compare the exact
  // number afterwards.
  bool WaitForMails(const std::string& token, size_t count) {
    return WaitFor([&] { return MailsWith(token).size() >= count; });
  }

  std::string root_;
};

TEST_P(InputServerMailTest, ATaskPausedByAnImportErrorMailsTheAdministrator) {
  DropFile("rota/a.jpg");
  // The name passes as a picture but the content does not, so the failure comes from reading the
  // image. Both files exist before the server starts.
  std::ofstream(Watched("rota/b.jpg")) << "not a picture";
  AddTask("Rota", "rota", [](Chotfolder_task& t) {
    t.mode = 4;
    t.batch_name = "Rota";
    t.pause_on_error = 1;
    t.mail_on_error = true;
  });
  const std::string reference = std::string(kJob) + "@" + JobId(kJob);
  auto server = StartInput();
  ASSERT_TRUE(WaitForMails(reference, 1)) << server->Output();
  const std::vector<Mail> mails = MailsWith(reference);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].to, "admin@example.org");
  EXPECT_EQ(mails[0].subject, "Varnex HotFolder Error <<Rota>> job: " + reference);
  // The intake's reason follows the file, so the administrator learns why.
  const std::string error = "File cannot be imported: " + Watched("rota/b.jpg") +
                            " (image 'b.jpg': the file is not a JPEG, PNG, TIFF or BMP image)";
  // The server name and date vary, so they are matched by shape. The dot does not match a newline,
  // so the captured error has to be a single line reaching the end of the mail.
  const std::regex body(
      "El trabajo de HotFolder: \"Rota\" se ha pausado debido a un error de importación: \n\n\t"
      "Server: [^\n]+\n\tDate: [0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\n\tError: (.*)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(mails[0].text, match, body)) << mails[0].text;
  EXPECT_EQ(match[1].str(), error);
  // Paused, with the error as its last message; the batch holds the good file and ends created.
  ASSERT_TRUE(WaitFor([&] { return Batches()["Rota"].status == "created"; })) << server->Output();
  // A fresh object loaded by name shows the state the server saved, not values left over from
  // AddTask.
  Chotfolder_task task(*client_);
  ASSERT_TRUE(task.Load("Rota"));
  EXPECT_TRUE(task.paused);
  EXPECT_EQ(task.last_message, error);
  EXPECT_EQ(Sources("Rota"), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(Archived("rota"), (std::multiset<std::string>{"OK_a.jpg", "ERR_b.jpg"}));
  const std::string log = TaskLog("Rota");
  EXPECT_NE(
      log.find("#varn_input_server##ERROR#Error importing files, the HotFolder task will be paused:Rota#" + error),
      std::string::npos)
      << log;
  // Paused, it runs no more: no second mail.
  ASSERT_TRUE(WaitForPasses(*server, 2));
  EXPECT_EQ(MailsWith(reference).size(), 1u);
  const std::string out = server->Output();
  EXPECT_NE(out.find("Error importing files, the HotFolder task will be paused"), std::string::npos);
  EXPECT_NE(out.find("Sending email to administrator"), std::string::npos);
}

// With the limit at 3 seconds: warned on pass after pass, mailed once.
TEST_P(InputServerMailTest, AFileThatGoesOnChangingIsMailedOnceAtTheLockLimit) {
  ImportBatchesFolder();
  // A file must stay unchanged for 2 seconds to be taken, and the limit of 3 is the second number
  // in "retry 3/3". The variables must be set before the server starts.
  extra_env_ = {"VARN_INPUT_STABLE_SECONDS=2", "VARN_INPUT_LOCK_SECONDS=3"};
  const std::string growing = DropInput("Batches/Abierto/grande.tif", "II*");
  // Writing begins before the server does and goes on through both waits, so the file does not
  // settle while the warnings are awaited.
  auto writer = std::make_unique<GrowingFile>(growing);
  auto server = StartInput();
  // Both results are kept in variables so that the writer is stopped before an assertion can leave
  // the test.
  const bool mailed = WaitForMails(growing, 1);
  // The pattern needs "retry 3/3" twice, with [^]* spanning the lines between. The second one
  // shows a further warning after the limit was reached, which gives the single mail below its
  // meaning.
  const bool warned_on = !server->WaitForOutput("grande.tif' cannot be locked: \\(retry 3/3\\)[^]*retry 3/3").empty();
  writer.reset();
  ASSERT_TRUE(mailed) << server->Output();
  EXPECT_TRUE(warned_on) << server->Output();
  const std::vector<Mail> mails = MailsWith(growing);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].to, "admin@example.org");
  EXPECT_EQ(mails[0].subject, "Warning: VARN_INPUT_SERVER: Input server cannot lock files.");
  EXPECT_EQ(mails[0].text, "\n\nThe file '" + growing +
                               "' cannot be locked for processing. \n\nPlease, check the file and restart the service "
                               "if necessary.");
}

TEST_P(InputServerMailTest, AFileThatCannotBeArchivedMailsThatTheServiceIsLocked) {
  ImportBatchesFolder();
  // A regular file with the archive folder's name prevents that directory from being created, so
  // moving a handled file there fails.
  std::ofstream(root_ + "/Imported") << "a file where the archive folder should be";
  // With this switch the service carries on after the failed move; without it, it would lock
  // itself until a stop request.
  ASSERT_TRUE(qmk_db(*client_).qmv_sys_set_param("qmv_inputservice_continue_oncriticalerror", "1"));
  extra_env_ = {"VARN_INPUT_STABLE_SECONDS=0"};
  // A Word file is refused by the import, so the move that fails here is that of a file in error,
  // which stays where it was dropped.
  const std::string file = DropInput("Batches/Sigue/a.doc", "word");
  auto server = StartInput();
  ASSERT_TRUE(WaitForMails(file, 1)) << server->Output();
  const std::vector<Mail> mails = MailsWith(file);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].to, "admin@example.org");
  // The subject speaks of a locked server even though the continue switch is set.
  EXPECT_EQ(mails[0].subject, "ERROR: VARN_INPUT_SERVER: Input server is locked.");
  EXPECT_EQ(mails[0].text, "\n\nThe file '" + file +
                               "' cannot be moved to imported directory.\n\nPlease, check the file and restart the "
                               "service.");
}

}  // namespace

// Supplies the database engines as parameters; the TEST_P bodies above do not run without an
// instantiation.
CORE_INSTANTIATE_ENGINES(InputServerMailTest);
