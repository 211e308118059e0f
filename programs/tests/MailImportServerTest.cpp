// The input server's mail import against the Dovecot of the test run: each test puts its
// messages into a mailbox user of its own by IMAP APPEND, starts the server on its station
// and reads back the batches, their documents, the activities, the archive and what was left
// on the server.

#include "BatchServerStation.h"

#include <core/batch/varn_fs.h>
#include <core/db/qmk_db.h>
#include <core/mail/qmk_imap_cfg.h>
#include <core/mail/qmv_mail_rules.h>
#include <core/users/CoreSeal.h>
#include <tests/support/TestMailbox.h>
#include <tests/support/TestPdfs.h>

#include <set>

namespace {

namespace tm = test_mailbox;

// Most tests follow one order: User() empties a mailbox, Config() and Store() put its settings in
// place, messages are appended, RunPasses() starts and ends the server, and Created() reads the
// batches back. Settings and messages have to be there before the server starts, because the
// expected counts and log lines assume that its first pass finds them.
class MailImportServerTest : public BatchServerStationTest {
 protected:
  void SetUp() override {
    BatchServerStationTest::SetUp();
    // A skip or a fatal failure leaves just the function it happens in, so the base set-up can
    // return here without a usable client_. The checks keep the lines below from touching it.
    if (IsSkipped() || HasFatalFailure()) return;
    root_ = folder_.Path() + "/input_root";
    std::filesystem::create_directories(root_);
    ASSERT_TRUE(qmk_db(*client_).qmv_sys_set_param("qmv_input_root", root_));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test can start the server that reads it.
    std::ofstream(folder_.Path() + "/varn_station.xml")
        << "<?xml version=\"1.0\"?>\n<station><database engine=\"sqlite\" path=\"varn.db\"/><mail_import ca_file=\""
        << tm::CaFile() << "\"/></station>\n";
    pdf_ = folder_.Path() + "/page.pdf";
    // The page count of one matters: tests that attach this file count one page for each PDF
    // attachment.
    ASSERT_TRUE(WriteTestPdf(pdf_, 1, true));
  }

  // The test's own mailbox user: the SQLite and the PostgreSQL runs of a test use different ones.
  std::string User(int n) {
    // The number n has to stay below 15. SQLite runs use 10 + n and the others 25 + n, so User(3)
    // is mbox13 or mbox28, while 15 would give SQLite mbox25, which is User(0) of the other
    // engine.
    char name[16];
    std::snprintf(name, sizeof name, "mbox%02d", GetParam() == DbEngine::SQLite ? 10 + n : 25 + n);
    // Both folders are emptied on each call, so that mail of an earlier run can't enter the
    // counts. It also means that calling User() again for the same number wipes what a test wants
    // to inspect.
    tm::Clear(name);
    tm::Clear(name, "Archive");
    return name;
  }

  // A configuration of the job reading the user's INBOX on every pass.
  qmk_imap_cfg Config(const std::string& user) {
    // Settings not assigned here keep the defaults of qmk_imap_cfg, and some tests lean on them:
    // the first one expects its message to be deleted without asking for it.
    qmk_imap_cfg cfg(*client_);
    cfg.job_guid = JobId(kJob);
    cfg.server = "127.0.0.1";
    cfg.port = tm::Port();
    cfg.cfguser = user;
    cfg.password = tm::kPassword;
    cfg.check_interval = 0;
    // With the text page off, a message gives pages for its attachments alone, which keeps the
    // expected counts simple. Tests of the text page turn it on themselves.
    cfg.body_as_page = 0;
    cfg.sender_is_owner = 0;
    // The user name in the batch name is what lets Created("Mail_" + user) find the batches of one
    // configuration. Names such as mbox13 have equal length, so none is the prefix of another.
    cfg.batch_basename = "Mail_" + user + "_%job_batch_counter%";
    return cfg;
  }
  // Stored under the test's key, which the station's server shares.
  void Store(qmk_imap_cfg& cfg, const std::string& name) {
    // A fatal failure here ends Store() but not the test that called it; the test goes on and
    // fails later at its own checks.
    ASSERT_TRUE(cfg.toXml(name));
    // Overwriting has to be allowed, because a test that stores several configurations copies the
    // key to the same path each time and copy_file would otherwise throw on the second.
    std::filesystem::copy_file(CoreSeal::KeyFilePath(client_->station_config().folders.data),
                               CoreSeal::KeyFilePath(folder_.Path()),
                               std::filesystem::copy_options::overwrite_existing);
  }

  tm::Attachment Pdf(const std::string& name) { return {name, ReadWholeFile(pdf_)}; }

  // The three vectors run in parallel: index d in documents, sources and fields is the same
  // document of the batch.
  struct BatchView {
    std::string status;
    int origin = 0;
    std::vector<std::vector<std::string>> documents;  // the pages' image files, per document
    std::vector<std::string> sources;                 // each document's source file
    std::vector<std::map<std::string, std::string>> fields;
  };
  // The created batches whose names start with the prefix.
  std::map<std::string, BatchView> Created(const std::string& prefix) {
    // Works in two steps: it first collects the matching names and closes the recordset, then
    // loads each batch, so no result stays open on client_ while Load() uses the same connection.
    std::map<std::string, BatchView> views;
    qmk_recordset rs(*client_);
    EXPECT_TRUE(rs.do_select("SELECT batch_name, status FROM qmv_batches_status"));
    std::vector<std::pair<std::string, std::string>> rows;
    // rfind with position 0 can match at the start alone, so this is a "begins with" test:
    // "Mail_mbox13_1" passes for "Mail_mbox13", and a name holding the prefix further on gives
    // npos.
    for (; !rs.is_eof(); rs.move_next())
      if (rs.get_val_string("batch_name").rfind(prefix, 0) == 0)
        rows.push_back({rs.get_val_string("batch_name"), rs.get_val_string("status")});
    rs.close();
    for (const auto& [name, status] : rows) {
      // Batches in another status, and those that fail to load, are left out without a failure of
      // their own. They show up as a count that is too low in the calling test.
      if (status != "created") continue;
      C_Varnex_Batch batch(*client_, 0, nullptr);
      if (!batch.Load(kJob, name, 1, 0, "")) continue;
      BatchView& view = views[name];
      view.status = status;
      view.origin = batch.GetOrigin();
      for (int d = 0; d < batch.GetFS().get_item_count(); ++d) {
        varn_item* document = batch.GetFS().get_item(d);
        std::vector<std::string> pages;
        for (int p = 0; p < document->get_item_count(); ++p) pages.push_back(document->get_item(p)->get_ImageFile());
        view.documents.push_back(pages);
        // The field is cut down to its file name, so tests can compare it with the attachment's
        // name whatever folder the import used.
        view.sources.push_back(std::filesystem::path(document->get_FieldValue("SrcFile")).filename().string());
        view.fields.push_back(document->fields);
      }
    }
    return views;
  }
  // Runs the server until it has made `passes` passes after its first.
  std::string RunPasses(int passes = 1) {
    // The first pass is added to the wait, so RunPasses(2) waits for three. A wait that runs out
    // is a non-fatal failure, and the output so far is still returned.
    auto server = Start(VARN_INPUT_SERVER);
    EXPECT_TRUE(WaitForPasses(*server, passes + 1)) << server->Output();
    // The output is copied before reset() destroys the object that holds it. The server is ended
    // before the caller looks at the database, the mailbox or the archive.
    const std::string out = server->Output();
    server.reset();
    return out;
  }
  // The one created batch of the user's configuration after a run that printed `out`.
  BatchView OnlyBatch(const std::string& user, const std::string& out) {
    auto batches = Created("Mail_" + user);
    if (batches.size() == 1) return batches.begin()->second;
    // A wrong number of batches is recorded as a failure and an empty view returned, so callers
    // must assert the number of documents before they index into them.
    ADD_FAILURE() << batches.size() << " batches, not one\n" << out;
    return {};
  }
  // The text is matched exactly and counted over the whole table, not for one user or batch.
  // Totals therefore include every server run made so far in the test.
  int Activity(const std::string& activity) {
    return Count("SELECT COUNT(*) AS n FROM qmv_user_activity WHERE activity = :p0", {activity});
  }
  // Before anything is archived the folder doesn't exist and the list is empty. After that the
  // walk covers the whole input root, so a .msg file placed outside Imported/email is found as
  // well.
  std::vector<std::filesystem::path> ArchivedMessages() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder = std::filesystem::path(root_) / "Imported" / "email";
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_))
      if (entry.is_regular_file() && entry.path().extension() == ".msg") files.push_back(entry.path());
    return files;
  }

  std::string root_;
  std::string pdf_;
};

TEST_P(MailImportServerTest, AttachmentsBecomeDocumentsByTheOneDocumentOption) {
  // The option value doubles as the user number, so the two rounds use different mailboxes. The
  // first configuration stays stored in the second round, but its mailbox is empty by then.
  for (int one_document : {1, 0}) {
    SCOPED_TRACE(one_document);
    const std::string user = User(one_document);
    qmk_imap_cfg cfg = Config(user);
    cfg.attachments_as_one_doc = one_document;
    Store(cfg, "Facturas " + user);
    tm::Mail mail;
    mail.attachments = {Pdf("a.pdf"), Pdf("b.pdf"), Pdf("c.pdf")};
    tm::Append(user, {tm::Build(mail)});
    const std::string out = RunPasses();
    auto batches = Created("Mail_" + user);
    ASSERT_EQ(batches.size(), 1u) << out;
    const BatchView& view = batches.begin()->second;
    EXPECT_EQ(view.origin, 2005);
    // The three one-page PDFs become one document with the option on and three with it off.
    ASSERT_EQ(view.documents.size(), one_document ? 1u : 3u) << out;
    for (const auto& fields : view.fields) {
      EXPECT_EQ(fields.at("imap_FromAddr"), "Ana Remitente <ana@example.org>");
      EXPECT_EQ(fields.at("imap_FromMail"), "ana@example.org");
      EXPECT_EQ(fields.at("imap_Subject"), "Facturas");
      EXPECT_EQ(fields.at("imap_ToAddr"), "Entrada <entrada@example.org>");
      // The batch file keeps line ends as XML reads them.
      EXPECT_EQ(fields.at("imap_BodyText"), "Buenos dias\nadjunto las facturas");
    }
    EXPECT_NE(out.find("********** Checking IMAP configuration: Facturas " + user), std::string::npos) << out;
    EXPECT_NE(out.find("\t1 unseen messages"), std::string::npos);
    EXPECT_NE(out.find("\tMessage [1/1] From: ana@example.org - Facturas\r\n"), std::string::npos) << out;
    // The password has to stay out of the server's output even when the login succeeds.
    EXPECT_EQ(out.find(tm::kPassword), std::string::npos);
    EXPECT_EQ(tm::Count(user).all, 0u);  // deleted after the import
  }
  // These totals cover both rounds: three attachments twice make 6, the 4 import records are two
  // for each of the two batches, and one message was archived in each round.
  EXPECT_EQ(Activity("IMAP: Attachment processed:ana@example.org"), 6);
  EXPECT_EQ(Activity("BatchImport"), 4);
  EXPECT_EQ(ArchivedMessages().size(), 2u);
}

TEST_P(MailImportServerTest, TwoMessagesPerBatchMakeThreeBatchesOfFive) {
  const std::string user = User(2);
  qmk_imap_cfg cfg = Config(user);
  // At most two messages go into a batch, so five messages fill two batches and leave one for a
  // third. With one attachment each, the number of documents equals the number of messages.
  cfg.max_messages = 2;
  Store(cfg, "Lotes " + user);
  std::vector<std::string> raws;
  for (int i = 1; i <= 5; ++i) {
    tm::Mail mail;
    mail.subject = "Factura " + std::to_string(i);
    mail.attachments = {Pdf("f" + std::to_string(i) + ".pdf")};
    raws.push_back(tm::Build(mail));
  }
  tm::Append(user, raws);
  const std::string out = RunPasses();
  auto batches = Created("Mail_" + user);
  ASSERT_EQ(batches.size(), 3u) << out;
  // A multiset compares the sizes without their order, so the test doesn't depend on which batch
  // name belongs to the short batch.
  std::multiset<size_t> sizes;
  for (const auto& [name, view] : batches) sizes.insert(view.documents.size());
  EXPECT_EQ(sizes, (std::multiset<size_t>{1, 2, 2}));
}

TEST_P(MailImportServerTest, AWordAttachmentIsRefusedAndASenderWithoutBracketsIsTakenWhole) {
  const std::string user = User(3);
  qmk_imap_cfg cfg = Config(user);
  Store(cfg, "Word " + user);
  tm::Mail mail;
  mail.from = "luis@example.org";
  // The accepted PDF comes with the refused file to show that a refusal drops that one attachment
  // and not the message: one error is recorded and one document still arrives.
  mail.attachments = {
      Pdf("factura.pdf"),
      {"carta.docx", "PK word", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"}};
  tm::Append(user, {tm::Build(mail)});
  const std::string out = RunPasses();
  EXPECT_NE(out.find("\tInvalid extension \"docx\" for attachment \"carta.docx\""), std::string::npos) << out;
  EXPECT_NE(out.find("\tMessage [1/1] From: luis@example.org - Facturas"), std::string::npos) << out;
  EXPECT_EQ(Activity("IMAP: Error adding attachment:"), 1);
  auto batches = Created("Mail_" + user);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches.begin()->second.documents.size(), 1u);
}

TEST_P(MailImportServerTest, DeleteMoveAndKeepUnseenLeaveTheServerSoAndNothingIsImportedTwice) {
  // The first members are settings for the configuration; inbox, unseen and archive are the
  // message counts expected on the server afterwards.
  struct Case {
    const char* label;
    int delete_after, mark_read;
    const char* move;
    size_t inbox, unseen, archive;
  };
  // Each case starts with one unseen message. Deleting leaves 0 everywhere, moving leaves 1 in
  // Archive, and keeping it with mark_read 0 leaves 1 in the INBOX that still counts as unseen.
  const std::vector<Case> cases = {
      {"delete", 1, 1, "", 0, 0, 0},
      {"move", 0, 1, "Archive", 0, 0, 1},
      {"keep unseen", 0, 0, "", 1, 1, 0},
  };
  int n = 4;
  // All three configurations are stored before the single run, each with a user of its own (4, 5
  // and 6), so one server works through them in the same passes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string user = User(n++);
    qmk_imap_cfg cfg = Config(user);
    cfg.delete_after_import = c.delete_after;
    cfg.mark_as_read = c.mark_read;
    cfg.move_to_folder = c.move;
    Store(cfg, std::string("Disp ") + user);
    tm::Mail mail;
    mail.attachments = {Pdf("x.pdf")};
    tm::Append(user, {tm::Build(mail)});
  }
  const std::string out = RunPasses(2);  // a second check finds the kept message imported
  n = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    char name[16];
    // The name is built again by hand, with the same numbers as User(), because User() would empty
    // the very mailboxes whose contents are checked here.
    std::snprintf(name, sizeof name, "mbox%02d", (GetParam() == DbEngine::SQLite ? 10 : 25) + n++);
    EXPECT_EQ(tm::Count(name).all, c.inbox);
    EXPECT_EQ(tm::Count(name).unseen, c.unseen);
    EXPECT_EQ(tm::Count(name, "Archive").all, c.archive);
    // The server has made three passes by now, so a single batch for the kept message means that
    // the later passes did not import it again.
    EXPECT_EQ(Created(std::string("Mail_") + name).size(), 1u) << out;
  }
  EXPECT_NE(out.find("\tMessage [1/1] already imported"), std::string::npos) << out;
}

TEST_P(MailImportServerTest, AWrongPasswordAndAnUnknownFolderAreLoggedWithTheServersAnswer) {
  const std::string user = User(7);
  qmk_imap_cfg wrong = Config(user);
  wrong.password = "not-the-password";
  Store(wrong, "Clave " + user);
  // This configuration keeps the right password, so its login gets through and the failure comes
  // from opening the folder. No mail is needed, since neither configuration gets as far as reading
  // messages.
  qmk_imap_cfg folder = Config(user);
  folder.folder = "NoSuchFolder";
  Store(folder, "Carpeta " + user);
  const std::string out = RunPasses();
  // The match stops after "Server responded: " because the rest is the mail server's own wording,
  // which the test doesn't fix.
  EXPECT_NE(out.find("\tError connecting to server - Error:The server returned negative reply, Error #312\r\nServer "
                     "responded: "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\tError opening the mailbox: NoSuchFolder - Error:The server returned negative reply, Error "
                     "#311\r\nServer responded: "),
            std::string::npos)
      << out;
  // The failed login is logged with the server's answer, but the password that was tried must not
  // appear.
  EXPECT_EQ(out.find("not-the-password"), std::string::npos);
}

TEST_P(MailImportServerTest, AMessageIdCannotPlaceTheArchiveOutsideItsFolder) {
  const std::string user = User(8);
  qmk_imap_cfg cfg = Config(user);
  Store(cfg, "Archivo " + user);
  tm::Mail mail;
  // The id contains slashes and parent steps, and the archive uses it in a file name. It has to
  // end up as one name and not as a path.
  mail.message_id = "<../../../escape/x@example.org>";
  mail.attachments = {Pdf("x.pdf")};
  tm::Append(user, {tm::Build(mail)});
  RunPasses();
  std::vector<std::filesystem::path> files = ArchivedMessages();
  // The search covers the input root alone, so a copy written outside it would give 0 files here.
  ASSERT_EQ(files.size(), 1u);
  const std::string expected_folder =
      root_ + "/Imported/email/" + std::string(kJob) + "@" + JobId(kJob) + "/Archivo " + user;
  // Going up twice skips one folder level between the configuration's folder and the file, whose
  // name the test leaves open.
  EXPECT_EQ(files[0].parent_path().parent_path().string(), expected_folder);
  // The slashes of the id appear as underscores: "../../../escape/x" becomes ".._.._.._escape_x".
  // The dots may stay, since without a separator they no longer name a parent folder.
  EXPECT_NE(files[0].filename().string().find("_.._.._.._escape_x@example.org.msg"), std::string::npos) << files[0];
}

TEST_P(MailImportServerTest, TheMailPageOfAPlainAndOfAnHtmlBody) {
  const std::string user = User(9);
  qmk_imap_cfg cfg = Config(user);
  cfg.body_as_page = 1;
  Store(cfg, "Pagina " + user);
  tm::Mail plain;
  tm::Mail html;
  // The image lies at an address reserved for documentation, so it can't be fetched. The page has
  // to come out without it.
  html.html = "<html><head></head><body><p>Pedido <b>urgente</b></p><img src=\"http://192.0.2.1/x.png\"></body></html>";
  tm::Mail html_without_body;
  // This body lacks the head and body tags, so the conversion can't depend on finding them.
  html_without_body.html = "<html><p>Sin cuerpo</p></html>";
  tm::Append(user, {tm::Build(plain), tm::Build(html), tm::Build(html_without_body)});
  const std::string out = RunPasses();
  auto batches = Created("Mail_" + user);
  ASSERT_EQ(batches.size(), 1u) << out;
  const BatchView& view = batches.begin()->second;
  ASSERT_EQ(view.documents.size(), 3u) << out;
  // No message has an attachment, so the single page of each document is the one made from its
  // text.
  for (const auto& pages : view.documents) EXPECT_EQ(pages.size(), 1u);
}

TEST_P(MailImportServerTest, ImageConditionsAndTheSplitAndJoinRules) {
  const std::string user = User(10);
  qmk_imap_cfg cfg = Config(user);
  cfg.attachments_as_one_doc = 1;
  Store(cfg, "Reglas " + user);
  // The rule has a condition that drops images under 5000 bytes and a pattern that starts a new
  // document at a name beginning with "nuevo". It is stored for the job before the server starts.
  ASSERT_TRUE(insert_qmv_mail_rule(*client_, JobId(kJob), {"*", "", "%img.size%<5000", "^nuevo", ""}));
  // The two images fall clearly on either side of the limit: a plain white 40 by 30 picture packs
  // into very few bytes, while 300 by 400 random pixels hold 360000 bytes that PNG can hardly
  // shrink.
  cv::Mat small(30, 40, CV_8UC3, cv::Scalar(255, 255, 255));
  std::vector<unsigned char> small_png, large_png;
  cv::imencode(".png", small, small_png);
  cv::Mat noise(400, 300, CV_8UC3);
  cv::randu(noise, 0, 255);
  cv::imencode(".png", noise, large_png);
  tm::Mail mail;
  // The order counts: scan.png comes after nuevo.pdf and so joins the document which that one
  // starts.
  mail.attachments = {Pdf("uno.pdf"),
                      Pdf("dos.pdf"),
                      Pdf("nuevo.pdf"),
                      {"firma.png", std::string(small_png.begin(), small_png.end()), "image/png"},
                      {"scan.png", std::string(large_png.begin(), large_png.end()), "image/png"}};
  tm::Append(user, {tm::Build(mail)});
  const std::string out = RunPasses();
  const BatchView view = OnlyBatch(user, out);
  // uno + dos joined; nuevo splits and takes scan; firma is under 5000 bytes and ignored.
  ASSERT_EQ(view.documents.size(), 2u) << out;
  EXPECT_EQ(view.documents[0].size(), 2u);
  EXPECT_EQ(view.documents[1].size(), 2u);
  EXPECT_EQ(Activity("IMAP: Attachment ignored:ana@example.org"), 2);  // job and batch
}

TEST_P(MailImportServerTest, AServerKilledInTheMiddleOfAMessageImportsItOnceAfterItsRestart) {
  const std::string user = User(11);
  qmk_imap_cfg cfg = Config(user);
  cfg.delete_after_import = 0;
  cfg.mark_as_read = 0;  // the message stays unseen: only the record keeps it from a second import
  // Each attachment becomes a document of its own, so the source names below list every imported
  // page separately.
  cfg.attachments_as_one_doc = 0;
  Store(cfg, "Corte " + user);
  std::vector<std::string> raws;
  for (int i = 1; i <= 2; ++i) {
    tm::Mail mail;
    mail.subject = "M" + std::to_string(i);
    mail.attachments = {Pdf("a" + std::to_string(i) + ".pdf"), Pdf("b" + std::to_string(i) + ".pdf")};
    raws.push_back(tm::Build(mail));
  }
  tm::Append(user, raws);
  // The pages come in the order a1, b1, a2, b2, so the third belongs to a message that is half
  // done while the first message is complete.
  extra_env_ = {"VARN_INPUT_KILL_AT=mail:3"};  // the first page of the second message
  auto killed = Start(VARN_INPUT_SERVER);
  EXPECT_EQ(killed->Wait(std::chrono::seconds(120)), 128) << killed->Output();
  // The setting must be cleared before the restart, or the second server would be started with the
  // same kill point.
  extra_env_ = {};
  const std::string out = RunPasses(2);
  // A multiset keeps repeats, so a second import would show as an extra name and a lost page as a
  // missing one. The names are gathered over all batches, because the test doesn't fix how many
  // the interruption leaves.
  std::multiset<std::string> sources;
  for (const auto& [name, view] : Created("Mail_" + user)) sources.insert(view.sources.begin(), view.sources.end());
  EXPECT_EQ(sources, (std::multiset<std::string>{"a1.pdf", "b1.pdf", "a2.pdf", "b2.pdf"})) << killed->Output() << out;
}

// With the sender-owner option a new sender starts a new batch, owned by the user whose
// address is the sender's (else the system user), who also records its import; a move to a
// folder the server lacks is logged and leaves the message in place, imported once.
TEST_P(MailImportServerTest, TheSenderOwnsItsBatchAndAFailedMoveIsLogged) {
  const std::string user = User(12);
  qmv_user ana(*client_);
  // The address equals the one inside the brackets of the first sender, which is what ties the
  // mail to this user. No user is created for the other sender.
  ASSERT_TRUE(ana.create_user("ana", "ana@example.org", "Ana", "pass-word-1", "operator", 1));
  qmk_imap_cfg cfg = Config(user);
  cfg.sender_is_owner = 1;
  cfg.delete_after_import = 0;
  cfg.mark_as_read = 0;  // unseen, so that the second check finds them imported
  cfg.move_to_folder = "NoSuchFolder";
  Store(cfg, "Dueno " + user);
  std::vector<std::string> raws;
  // Two messages in a row from one sender share a batch and the third opens another, giving
  // batches of 2 and 1 documents.
  for (const char* from : {"Ana Remitente <ana@example.org>", "Ana Remitente <ana@example.org>", "luis@example.org"}) {
    tm::Mail mail;
    mail.from = from;
    mail.attachments = {Pdf("x.pdf")};
    raws.push_back(tm::Build(mail));
  }
  tm::Append(user, raws);
  const std::string out = RunPasses(2);
  auto batches = Created("Mail_" + user);
  ASSERT_EQ(batches.size(), 2u) << out;
  // The number of documents can serve as the key because the two batches differ in size; it tells
  // which sender a batch belongs to.
  std::map<size_t, std::string> owners;  // documents → owner
  for (const auto& [name, view] : batches) {
    qmk_recordset rs(*client_);
    rs.add_param("name", name);
    ASSERT_TRUE(rs.do_select("SELECT id_batch, imap_owner FROM qmv_batches_status WHERE batch_name = :name"));
    const std::string id = rs.get_val_string("id_batch");
    owners[view.documents.size()] = rs.get_val_string("imap_owner");
    rs.close();
    // The batch of two has to be recorded under ana's id. The sender of the other has no user
    // here, so its import falls to the system user.
    const std::string owner = view.documents.size() == 2 ? ana.id() : qmv_user::kSystemUserId;
    EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM qmv_user_activity WHERE activity = 'BatchImport' AND to_obj_id = :p0 "
                    "AND id_usr = :p1",
                    {id, owner}),
              1)
        << name;
  }
  EXPECT_EQ(owners[2], ana.id());
  // Three messages give three errors although the server made three passes: the move is tried at
  // the import and not again on later checks.
  EXPECT_EQ(Occurrences(out, "Error moving message to NoSuchFolder"), 3) << out;
  EXPECT_EQ(tm::Count(user).all, 3u);                         // left where they were, and not imported again
  EXPECT_EQ(Occurrences(out, "already imported"), 6) << out;  // on each of the two later checks
}

// "imap_demo_mode" with one message a batch records the sender as the batch's mail owner.
TEST_P(MailImportServerTest, TheDemoModeRecordsTheSenderOfEachOneMessageBatch) {
  const std::string user = User(13);
  // A job setting, not part of the mail configuration, so it has to be in place before the server
  // starts.
  SetJobParam(kJob, "imap_demo_mode", "1");
  qmk_imap_cfg cfg = Config(user);
  cfg.max_messages = 1;
  Store(cfg, "Demo " + user);
  std::vector<std::string> raws;
  for (const char* from : {"Ana Remitente <ana@example.org>", "luis@example.org"}) {
    tm::Mail mail;
    mail.from = from;
    mail.attachments = {Pdf("x.pdf")};
    raws.push_back(tm::Build(mail));
  }
  tm::Append(user, raws);
  const std::string out = RunPasses();
  ASSERT_EQ(Created("Mail_" + user).size(), 2u) << out;
  std::multiset<std::string> owners;
  qmk_recordset rs(*client_);
  // BatchView carries no owner, so the column is read directly and filtered by the same name
  // prefix as in Created().
  ASSERT_TRUE(rs.do_select("SELECT batch_name, imap_owner FROM qmv_batches_status"));
  for (; !rs.is_eof(); rs.move_next())
    if (rs.get_val_string("batch_name").rfind("Mail_" + user, 0) == 0) owners.insert(rs.get_val_string("imap_owner"));
  // The recorded owner is the bare address, taken out of the brackets for the first sender, and
  // not the id of a user.
  EXPECT_EQ(owners, (std::multiset<std::string>{"ana@example.org", "luis@example.org"}));
}

// Attached PDFs follow the job's PDF settings as the job folders do: under "extract" a
// scanned PDF gives its own page image, and a page scanned sideways is straightened.
TEST_P(MailImportServerTest, AttachedPdfsFollowTheJobsExtractionAndOrientationSettings) {
  const std::string user = User(14);
  SetJobParam(kJob, "hotfolder_opt_imageextraction", "extract");
  SetJobParam(kJob, "hotfolder_OrientateAuto", "1");
  const std::string scanned = folder_.Path() + "/scanned.pdf", turned = folder_.Path() + "/turned.pdf";
  ASSERT_TRUE(WriteTestPdf(scanned, 1, false));
  ASSERT_TRUE(WriteTurnedTextPdf(turned, 1));
  qmk_imap_cfg cfg = Config(user);
  cfg.attachments_as_one_doc = 0;
  Store(cfg, "Extraer " + user);
  tm::Mail mail;
  mail.attachments = {{"scanned.pdf", ReadWholeFile(scanned)}, {"turned.pdf", ReadWholeFile(turned)}};
  tm::Append(user, {tm::Build(mail)});
  const std::string out = RunPasses();
  const BatchView view = OnlyBatch(user, out);
  ASSERT_EQ(view.documents.size(), 2u) << out;
  // Keyed by source file, so the checks don't depend on the order in which the two documents were
  // stored.
  std::map<std::string, std::pair<int, int>> sizes;
  for (size_t d = 0; d < view.documents.size(); ++d) {
    ASSERT_EQ(view.documents[d].size(), 1u);
    // An unreadable image gives an empty matrix of 0 by 0, which fails both size checks below.
    const cv::Mat image = cv::imread(view.documents[d][0]);
    sizes[view.sources[d]] = {image.cols, image.rows};
  }
  EXPECT_EQ(sizes["scanned.pdf"], std::make_pair(298, 420));  // the image as stored, not rendered at 200 dpi
  EXPECT_GT(sizes["turned.pdf"].first, sizes["turned.pdf"].second) << "the sideways page is shown upright";
}

// A message as it comes, by hand: the headers, then the MIME structure in `rest`.
std::string RawMessage(const std::string& subject, const std::string& rest,
                       const std::string& from = "Corpus <corpus@example.org>", bool with_id = true) {
  std::string id;
  // Turns a subject such as "Latin-1" into "Latin.1" for use in the Message-ID, so different
  // subjects give different ids here. The cast is needed because isalnum is undefined for negative
  // char values.
  for (char c : subject) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '.';
  return "From: " + from + "\r\nTo: entrada@example.org\r\nSubject: " + subject + "\r\n" +
         (with_id ? "Message-ID: <" + id + "@corpus.example.org>\r\n" : "") + "MIME-Version: 1.0\r\n" + rest;
}

// Mail as it really comes, one message per structure, in one mailbox read with the page of
// the text on: what each gave (pages, by its subject), where it is afterwards (gone after the
// import, or kept unseen) and what the job's activities say of the ones kept.
TEST_P(MailImportServerTest, EveryStructureIsImportedOrKeptWithItsReason) {
  // These two names lie outside both ranges that User() hands out, so this mailbox is not shared
  // with the other tests.
  const std::string user = GetParam() == DbEngine::SQLite ? "mbox41" : "mbox42";
  tm::Clear(user);
  qmk_imap_cfg cfg = Config(user);
  cfg.body_as_page = 1;
  Store(cfg, "Corpus " + user);
  tm::Mail with_pdf;
  // The subject inside the forwarded message differs from the outer one. Pages are counted by the
  // outer subject, so "Reenvio" reaches 3 only if the inner pages are filed under it.
  with_pdf.subject = "Factura reenviada";
  with_pdf.attachments = {Pdf("factura.pdf")};
  tm::Mail first, second;
  first.subject = "Entrada uno";
  second.subject = "Entrada dos";
  const unsigned char gif_bytes[] = {'G',  'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0,   0, 0, 0xff, 0xff,
                                     0xff, ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 'D', 1, 0, ';'};
  // The length is given because the data contains zero bytes; a constructor without it would stop
  // at the first one.
  const std::string gif(reinterpret_cast<const char*>(gif_bytes), sizeof gif_bytes);
  struct Case {
    std::string subject;
    std::string raw;
    int pages;
    bool kept;             // left unseen in the mailbox; else gone (deleted after the import)
    std::string activity;  // in the description of "IMAP: Message kept:" + sender; empty: none
    std::string from_mail = "corpus@example.org";
  };
  // The parts of a digest count as messages without saying so, hence the empty line right after
  // each boundary. The delivery report gives 0 pages although a PDF lies in the message it
  // returns. "Solo GIF" gives 0 too, although its text could make a page: the whole message is
  // kept when its one attachment is refused. The encoding cases check that a page is made, not
  // what it shows.
  const std::vector<Case> cases = {
      {"Texto sin subtipo", RawMessage("Texto sin subtipo", "Content-Type: text; charset=utf-8\r\n\r\nHola\r\n"), 1,
       false, ""},
      {"Enriquecido", RawMessage("Enriquecido", "Content-Type: text/enriched\r\n\r\n<bold>Hola</bold> <<sic>\r\n"), 1,
       false, ""},
      {"Reenvio",
       RawMessage("Reenvio",
                  "Content-Type: multipart/mixed; boundary=\"f\"\r\n\r\n--f\r\nContent-Type: text/plain\r\n\r\n"
                  "Te reenvio la factura\r\n--f\r\nContent-Type: message/rfc822\r\n\r\n" +
                      tm::Build(with_pdf) + "\r\n--f--\r\n"),
       3, false, ""},  // the attached PDF, the page of the message and that of the forwarded one
      {"Resumen",
       RawMessage("Resumen", "Content-Type: multipart/digest; boundary=\"d\"\r\n\r\n--d\r\n\r\n" + tm::Build(first) +
                                 "\r\n--d\r\n\r\n" + tm::Build(second) + "\r\n--d--\r\n"),
       3, false, ""},
      {"Informe de entrega",
       RawMessage("Informe de entrega",
                  "Content-Type: multipart/report; report-type=delivery-status; boundary=\"r\"\r\n\r\n--r\r\n"
                  "Content-Type: text/plain\r\n\r\nThe message could not be delivered.\r\n--r\r\n"
                  "Content-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example.org\r\n\r\n"
                  "Final-Recipient: rfc822; x@example.org\r\nAction: failed\r\nStatus: 5.1.1\r\n--r\r\n"
                  "Content-Type: message/rfc822\r\n\r\n" +
                      tm::Build(with_pdf) + "\r\n--r--\r\n",
                  "Mail Delivery System <mailer-daemon@example.org>"),
       0, true, "a delivery or read report, not a document", "mailer-daemon@example.org"},
      {"Latin-1",
       RawMessage("Latin-1",
                  "Content-Type: text/plain; charset=iso-8859-1\r\n"
                  "Content-Transfer-Encoding: 8bit\r\n\r\nJos\xe9 Mu\xf1oz\r\n"),
       1, false, ""},
      {"Quoted-printable",
       RawMessage("Quoted-printable",
                  "Content-Type: text/plain; charset=utf-8\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                  "Jos=C3=A9 Mu=C3=B1oz\r\n"),
       1, false, ""},
      {"Base64",
       RawMessage("Base64", "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                                tm::Base64Lines("Jos\xc3\xa9 Mu\xc3\xb1oz")),
       1, false, ""},
      {"HTML en mayusculas",
       RawMessage("HTML en mayusculas",
                  "Content-Type: text/html; charset=utf-8\r\n\r\n<HTML><BODY><P>Hola</P></BODY></HTML>\r\n"),
       1, false, ""},
      {"Solo GIF",
       RawMessage("Solo GIF",
                  "Content-Type: multipart/mixed; boundary=\"g\"\r\n\r\n--g\r\nContent-Type: text/plain\r\n\r\n"
                  "Va la foto\r\n--g\r\nContent-Type: image/gif; name=\"x.gif\"\r\nContent-Disposition: "
                  "attachment; filename=\"x.gif\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                      tm::Base64Lines(gif) + "--g--\r\n"),
       0, true, "attachment 'x.gif': type not accepted"},
      {"Sin id uno",
       RawMessage("Sin id uno", "Content-Type: text/plain\r\n\r\nuno\r\n", "Corpus <corpus@example.org>", false), 1,
       false, ""},
      {"Sin id dos",
       RawMessage("Sin id dos", "Content-Type: text/plain\r\n\r\ndos\r\n", "Corpus <corpus@example.org>", false), 1,
       false, ""},
      {"Sin dominio", RawMessage("Sin dominio", "Content-Type: text/plain\r\n\r\nhola\r\n", "foo"), 1, false, "",
       "foo"},
  };
  std::vector<std::string> raws;
  for (const Case& c : cases) raws.push_back(c.raw);
  tm::Append(user, raws);
  auto server = Start(VARN_INPUT_SERVER);
  // Every message's page goes through the converter: the first pass may take a while.
  auto passes = [&] { return Occurrences(server->Output(), "Sleeping Service") >= 2; };
  // Each wait begins when the one before has run out, and the chain ends at the first that
  // succeeds. This allows up to three times the usual limit without slowing a quick run.
  ASSERT_TRUE(WaitFor(passes) || WaitFor(passes) || WaitFor(passes)) << server->Output();
  server.reset();
  std::map<std::string, int> pages;
  std::map<std::string, std::string> from_mail;
  for (const auto& [name, view] : Created("Mail_" + user))
    for (size_t d = 0; d < view.documents.size(); ++d) {
      const std::string subject = view.fields[d].at("imap_Subject");
      // Pages are added up, because one message can give several documents, as the forwarded mail
      // does.
      pages[subject] += int(view.documents[d].size());
      from_mail[subject] = view.fields[d].at("imap_FromMail");
      EXPECT_FALSE(view.documents[d].empty()) << subject;
    }
  const std::map<std::string, bool> left = tm::SeenBySubject(user);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject);
    // A kept message has no entry, and looking it up creates one with 0, which is the number
    // expected for it.
    EXPECT_EQ(pages[c.subject], c.pages);
    if (c.pages > 0) {
      EXPECT_EQ(from_mail[c.subject], c.from_mail);
    }
    const auto found = left.find(c.subject);
    EXPECT_EQ(found != left.end(), c.kept);
    if (found != left.end()) {
      EXPECT_FALSE(found->second) << "left unseen";
    }
    // The description has to begin with the subject and contain the reason. For an imported
    // message the reason is empty, so the pattern matches any text after the subject, and the
    // expected 0 then means that no kept record exists at all.
    const int kept = Count("SELECT COUNT(*) AS n FROM qmv_user_activity WHERE activity = :p0 AND Description LIKE :p1",
                           {"IMAP: Message kept:" + c.from_mail, c.subject + ": %" + c.activity + "%"});
    EXPECT_EQ(kept, c.kept ? 1 : 0);
  }
  // The kept messages are archived too, and once each despite the two passes. The two messages
  // without a Message-ID must also end up in separate files.
  EXPECT_EQ(ArchivedMessages().size(), cases.size());  // every copy kept, none overwritten
}

}  // namespace

// Tests written with TEST_P run only once the suite is instantiated. This supplies the engine
// values that GetParam() returns, and with them the mailbox range of each run.
CORE_INSTANTIATE_ENGINES(MailImportServerTest);
