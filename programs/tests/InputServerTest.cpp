// The input server at work on a station of its own: files dropped into a job's folder tree
// under the input root become batches in "created", named, owned and marked as the job's
// options say, and every handled file ends in the dated archive with "OK_" or "ERR_".

#include "../../core/tests/IntakeFixtures.h"
#include "BatchServerStation.h"
#include "TestHttpClient.h"

#include <core/db/qmk_db.h>
#include <tests/support/TestPdfs.h>

#include <tiffio.h>

#include <minizip/zip.h>

#include <atomic>
#include <csignal>
#include <set>
#include <thread>

namespace {

class InputServerTest : public BatchServerStationTest {
 protected:
  void SetUp() override {
    BatchServerStationTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    root_ = folder_.Path() + "/input_root";
    std::filesystem::create_directories(root_);
    ASSERT_TRUE(qmk_db(*client_).qmv_sys_set_param("qmv_input_root", root_));
    job_folder_ = std::string(kJob) + "@" + JobId(kJob);
    SetJobParam(kJob, "hotfolder_activate", "1");
    extra_env_ = {"VARN_INPUT_STABLE_SECONDS=0"};
  }

  std::unique_ptr<ChildProgram> StartInput() { return Start(VARN_INPUT_SERVER); }

  // A small page written as `relative` below the job's folder (JPEG or TIFF by its name).
  std::string Drop(const std::string& relative) {
    const std::filesystem::path path = std::filesystem::path(root_) / job_folder_ / relative;
    WriteSmallPage(path);
    return path.string();
  }
  std::string DropText(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = std::filesystem::path(root_) / job_folder_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }

  // The archived file names (without their time prefix) under Imported/<job>/<batch>/.
  std::multiset<std::string> Archived(const std::string& batch) {
    std::multiset<std::string> names;
    const std::filesystem::path folder = std::filesystem::path(root_) / "Imported" / job_folder_ / batch;
    if (!std::filesystem::is_directory(folder)) return names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) names.insert(entry.path().filename().string().substr(20));
    return names;
  }
  int FilesLeft(const std::string& relative) {
    const std::filesystem::path folder = std::filesystem::path(root_) / job_folder_ / relative;
    if (!std::filesystem::exists(folder)) return 0;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) files += entry.is_regular_file();
    return files;
  }

  bool WaitForCreated(size_t batches) {
    return WaitFor([&] {
      auto rows = Batches();
      size_t created = 0;
      for (const auto& [name, row] : rows) created += row.status == "created";
      return created >= batches;
    });
  }

  std::string root_;
  std::string job_folder_;
};

// Each branch behind its switch, with its origin code, owner and entity; sub-folders are
// removed once emptied, and the activities are written under the system user.
TEST_P(InputServerTest, EachBranchMakesItsBatchWithOriginOwnerAndEntity) {
  for (const char* key : {"hotfolder_batchesdir", "hotfolder_basedir", "hotfolder_usersdir", "hotfolder_entitiesdir"})
    SetJobParam(kJob, key, "1");
  SetJobParam(kJob, "hotfolder_opt_dirname", "1");
  SetJobParam(kJob, "hotfolder_opt_usernametobatch", "1");
  SetJobParam(kJob, "hotfolder_opt_batch_base_name", "");
  qmv_user ana(*client_);
  ASSERT_TRUE(ana.create_user("ana", "ana@example.org", "Ana", "pass-word-1", "operator", 1));
  qmk_recordset role(*client_);
  role.add_param_id("j", JobId(kJob));
  role.add_param_id("u", ana.id());
  role.execute_or_throw("INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES (:j, :u, 'cancreatebatches')");
  qmk_recordset entity(*client_);
  entity.execute_or_throw("INSERT INTO varnsys_entities (id, name) VALUES ('ACME', 'Acme Ltd')");
  Drop("Batches/Lote7/a.jpg");
  Drop("Batches/Lote7/deep/b.tif");
  Drop("Base/Sobres/c.jpg");
  Drop("Base/d.jpg");
  Drop("Users/ana/e.jpeg");
  Drop("Entities/ACME/f.jpg");
  auto server = StartInput();
  ASSERT_TRUE(WaitForCreated(5)) << server->Output();
  auto rows = Batches();
  struct Case {
    std::string batch;
    int origin;
    std::vector<std::string> sources;
    std::string owner, entity;
  } cases[] = {
      {"Lote7", 2002, {"a.jpg", "b.tif"}, "", ""},
      {"Sobres", 2001, {"c.jpg"}, "", ""},
      {"ana", 2003, {"e.jpeg"}, ana.id(), ""},
      {"<default>", 0, {}, "", ""},
  };
  for (const Case& c : cases) {
    if (c.batch == "<default>") continue;
    SCOPED_TRACE(c.batch);
    int origin = 0;
    EXPECT_EQ(Sources(c.batch, &origin), c.sources);
    EXPECT_EQ(origin, c.origin);
    EXPECT_EQ(rows[c.batch].status, "created");
    EXPECT_EQ(rows[c.batch].owner, c.owner);
    EXPECT_EQ(Archived(c.batch).size(), c.sources.size());
  }
  // The files lying in "Base" and the entity folder go to batches the core names.
  int entity_batches = 0;
  for (const auto& [name, row] : rows) {
    if (row.entity != "ACME") continue;
    ++entity_batches;
    int origin = 0;
    EXPECT_EQ(Sources(name, &origin), std::vector<std::string>{"f.jpg"});
    EXPECT_EQ(origin, 2004);
  }
  EXPECT_EQ(entity_batches, 1);
  EXPECT_EQ(rows.size(), 5u);
  EXPECT_EQ(Archived("Lote7"), (std::multiset<std::string>{"OK_a.jpg", "OK_b.tif"}));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root_) / job_folder_ / "Batches/Lote7"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(root_) / job_folder_ / "Base"));
  EXPECT_EQ(FilesLeft(""), 0);
  EXPECT_TRUE(WaitFor([&] { return Activities("BatchImport", JobId(kJob)) == 5; }));
  EXPECT_EQ(Activities("AddFileToBatch", rows["Lote7"].id), 2);
  EXPECT_EQ(Activities("BatchImport", rows["Lote7"].id), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) AS n FROM qmv_user_activity WHERE activity = 'AddFileToBatch' AND id_usr <> :p0",
                  {qmv_user::kSystemUserId}),
            0);
  const std::string out = server->Output();
  for (const char* text : {"Checking web hotfolder: <<Facturas>> (", "\tImport active, check folders",
                           "\thotfolder_batchesdir: active", "\tChecking: Lote7", "\tfound 2 file(s) to import",
                           "\tImporting (1/2): ", "\tDest batchname: Lote7", "\tChecking user folders: \\ana; ",
                           "\tChecking entities folders: \\ACME; ", "Checking web IMAP import: <<Facturas>> ("})
    EXPECT_NE(out.find(text), std::string::npos) << text;
}

// The naming options and the file rules: INV41, a file limit of 2, Thumbs.db, a Word file
// with and without a regular expression.
TEST_P(InputServerTest, NamesLimitsAndTheFilesThatAreTaken) {
  SetJobParam(kJob, "hotfolder_batchesdir", "1");
  SetJobParam(kJob, "hotfolder_opt_batch_base_name", "INV%job_batch_counter%");
  SetJobParam(kJob, "hotfolder_opt_batchmaxfiles", "2");
  {
    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob));
    while (job.get_batch_current() < 41) job.BatchName_Inc();
  }
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}) Drop(std::string("Batches/Lote/") + name);
  DropText("Batches/Lote/Thumbs.DB", "cache");
  DropText("Batches/Lote/carta.docx", "word");
  auto server = StartInput();
  ASSERT_TRUE(WaitForCreated(3)) << server->Output();
  ASSERT_TRUE(WaitFor([&] { return FilesLeft("Batches/Lote") == 1; })) << server->Output();
  auto rows = Batches();
  EXPECT_EQ(Sources("INV41"), (std::vector<std::string>{"1.jpg", "2.jpg"}));
  EXPECT_EQ(Sources("INV42"), (std::vector<std::string>{"3.jpg", "4.jpg"}));
  EXPECT_EQ(Sources("INV43"), (std::vector<std::string>{"5.jpg"}));
  // The Word file failed in the batch that was open then; Thumbs.db never moved.
  std::multiset<std::string> archived;
  for (const char* batch : {"INV41", "INV42", "INV43"}) {
    EXPECT_EQ(rows[batch].status, "created") << batch;
    for (const std::string& name : Archived(batch)) archived.insert(name);
  }
  EXPECT_EQ(archived,
            (std::multiset<std::string>{"OK_1.jpg", "OK_2.jpg", "OK_3.jpg", "OK_4.jpg", "OK_5.jpg", "ERR_carta.docx"}));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(root_) / job_folder_ / "Batches/Lote/Thumbs.DB"));
  server.reset();

  // With an expression that matches it, the Word file is taken whatever its extension.
  SetJobParam(kJob, "hotfolder_opt_regexp", "\\.docx$");
  SetJobParam(kJob, "hotfolder_opt_batch_base_name", "WORD");
  const std::string tiff = DropText("Batches/Otro/carta.docx", "");
  std::filesystem::remove(tiff);
  cv::Mat page(100, 100, CV_8UC1, cv::Scalar(255));
  std::vector<uchar> bytes;
  cv::imencode(".tif", page, bytes);
  std::ofstream(tiff, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Drop("Batches/Otro/skip.jpg");  // not matched: left alone
  auto again = StartInput();
  ASSERT_TRUE(WaitFor([&] { return Batches()["WORD"].status == "created"; })) << again->Output();
  EXPECT_EQ(Sources("WORD"), std::vector<std::string>{"carta.docx"});
  EXPECT_EQ(FilesLeft("Batches/Otro"), 1);
}

// PDF files: the chosen pages, rendered; a file that is no PDF fails.
TEST_P(InputServerTest, PdfFilesBecomeTheirChosenPages) {
  SetJobParam(kJob, "hotfolder_batchesdir", "1");
  SetJobParam(kJob, "hotfolder_opt_dirname", "1");
  SetJobParam(kJob, "hotfolder_opt_batch_base_name", "");
  SetJobParam(kJob, "hotfolder_Pages", "2-");
  SetJobParam(kJob, "hotfolder_opt_pdf_res", "100");
  const auto folder = std::filesystem::path(root_) / job_folder_ / "Batches/Pdf";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(WriteTestPdf((folder / "a_text.pdf").string(), 3, true));
  ASSERT_TRUE(WriteTestPdf((folder / "b_scanned.pdf").string(), 2, false));
  DropText("Batches/Pdf/c_broken.pdf", "%PDF-1.4 nothing else");
  auto server = StartInput();
  ASSERT_TRUE(WaitFor([&] { return Batches()["Pdf"].status == "created"; })) << server->Output();
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Pdf", 1, 0, ""));
  ASSERT_EQ(batch.GetFS().get_item_count(), 2);
  EXPECT_EQ(batch.GetFS().get_item(0)->get_item_count(), 2);
  EXPECT_EQ(batch.GetFS().get_item(1)->get_item_count(), 1);
  // Under "auto" the text PDF is rendered at the job's resolution, the scanned one gives its
  // embedded page images at their own size.
  EXPECT_NE(batch.GetFS().get_item(0)->get_item(0)->get_FieldValue("ImageWidth"), "298");
  EXPECT_EQ(batch.GetFS().get_item(1)->get_item(0)->get_FieldValue("ImageWidth"), "298");
  EXPECT_EQ(Archived("Pdf"), (std::multiset<std::string>{"OK_a_text.pdf", "OK_b_scanned.pdf", "ERR_c_broken.pdf"}));
}

// A folder changed more recently than the dead time waits; a zip archive is unpacked and
// renamed, ".err" when an entry is damaged (those before it stay) or leaves the folder.
TEST_P(InputServerTest, DeadTimeAndZipArchives) {
  SetJobParam(kJob, "hotfolder_batchesdir", "1");
  SetJobParam(kJob, "hotfolder_opt_deadtime", "30");
  Drop("Batches/Espera/a.jpg");
  const auto folder = std::filesystem::path(root_) / job_folder_ / "Batches/Espera";
  std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(10));
  auto waiting = StartInput();
  const std::string left = waiting->WaitForOutput("\t\tDeadtime sleep \\(([0-9.]+)\\)");
  ASSERT_FALSE(left.empty()) << waiting->Output();
  EXPECT_GE(std::stod(left), 15.0);
  EXPECT_LE(std::stod(left), 20.0);
  EXPECT_NE(waiting->Output().find("\t\tLast directory edit: "), std::string::npos);
  EXPECT_EQ(FilesLeft("Batches/Espera"), 1);
  waiting.reset();

  SetJobParam(kJob, "hotfolder_opt_deadtime", "0");
  std::filesystem::remove_all(folder);
  const auto batches = std::filesystem::path(root_) / job_folder_ / "Batches";
  auto write_zip = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen64((batches / name).string().c_str(), 0);
    ASSERT_NE(zip, nullptr);
    for (const auto& [entry, data] : entries) {
      zip_fileinfo info{};
      ASSERT_EQ(zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0), ZIP_OK);
      zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
      zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
  };
  write_zip("good.zip", {{"Caja/uno.txt", "first entry"}, {"Caja/dos.txt", "second entry"}});
  write_zip("broken.zip", {{"Rota/uno.txt", "first entry"}, {"Rota/dos.txt", "SECOND-ENTRY-BYTES"}});
  // Damage the stored bytes of the second entry: its CRC no longer matches.
  std::string bytes = ReadWholeFile(batches / "broken.zip");
  const size_t at = bytes.find("SECOND-ENTRY-BYTES");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  std::ofstream(batches / "broken.zip", std::ios::binary | std::ios::trunc) << bytes;
  write_zip("slip.zip", {{"../fuera.txt", "escape"}});
  SetJobParam(kJob, "hotfolder_opt_regexp", "\\.nothing$");  // the unpacked texts stay to be looked at
  auto server = StartInput();
  ASSERT_FALSE(server->WaitForOutput("\tUnzip: .*slip.zip").empty()) << server->Output();
  ASSERT_TRUE(WaitFor([&] { return Files(batches, ".err").size() == 2 && Files(batches, ".done").size() == 1; }))
      << server->Output();
  EXPECT_EQ(ReadWholeFile(batches / "Caja/dos.txt"), "second entry");
  EXPECT_EQ(ReadWholeFile(batches / "Rota/uno.txt"), "first entry");
  EXPECT_FALSE(std::filesystem::exists(batches / "Rota/dos.txt"));
  EXPECT_FALSE(std::filesystem::exists(batches.parent_path() / "fuera.txt"));
  EXPECT_TRUE(std::regex_match(Files(batches, ".done")[0].filename().string(), std::regex("[0-9]{14}_good\\.done")));
  EXPECT_NE(server->Output().find("\t\tf:Caja/uno.txt"), std::string::npos);
}

// Hostile files dropped into the job's folders: each refused one goes to the archive as
// "ERR_" with an "AddFileToBatchError" activity and a log line giving the file and the reason,
// a zip bomb is stopped and renamed ".err", and the server's memory stays far below what the
// files claim (a 40000 × 40000 page, a 420 MB image, a 300 MiB archive); the status page
// answers throughout, and the good files beside them are taken.
TEST_P(InputServerTest, HostileFilesAreRefusedWithTheirReasonAndTheServerGoesOn) {
  using namespace intake_fixtures;
  SetJobParam(kJob, "hotfolder_batchesdir", "1");
  SetJobParam(kJob, "hotfolder_opt_dirname", "1");
  SetJobParam(kJob, "hotfolder_opt_batch_base_name", "");
  const auto batches = std::filesystem::path(root_) / job_folder_ / "Batches";
  const auto in = [&](const std::string& folder, const std::string& name) {
    std::filesystem::create_directories(batches / folder);
    return (batches / folder / name).string();
  };
  ASSERT_TRUE(WriteDeclaredTiff(in("Tiff", "huge.tif"), 40000, 40000));
  ASSERT_TRUE(
      WriteImagePdf(in("Giant", "giant.pdf"), InflatingImage(10000, 14000, "/DeviceRGB", 400u << 20), 720, 1008));
  ASSERT_TRUE(WriteImagePdf(in("Bomb", "bomb.pdf"), InflatingImage(1000, 1000, "/DeviceGray", 400u << 20), 360, 360));
  ASSERT_TRUE(WriteManyPagePdf((folder_ / "whole.pdf").string(), 20));
  ASSERT_TRUE(WriteTruncatedCopy((folder_ / "whole.pdf").string(), in("Damaged", "half.pdf"), 0.5));
  ASSERT_TRUE(WriteEncryptedPdf((folder_ / "whole.pdf").string(), in("Locked", "locked.pdf"), "secret", "owner"));
  ASSERT_TRUE(WriteJpeg(in("Fake", "fake.pdf"), NumberedFrames(1, 300, 200, true)[0], 100));
  ASSERT_TRUE(WriteImagePdf(in("Colour", "strip.pdf"), RgbStripImage(), 720, 36));
  ASSERT_TRUE(WriteZipOfZeros((batches / "bomb.zip").string(), "zeros.tif", 300u << 20));
  auto server = StartInput();
  const std::string port = server->WaitForOutput("Listening on port ([0-9]+)");
  ASSERT_FALSE(port.empty()) << server->Output();
  struct Case {
    std::string batch, file;
    std::string reason;  // empty: taken
  } cases[] = {
      {"Tiff", "huge.tif", "image 'huge.tif': 40000 × 40000 pixels is over the limit of 80,000,000"},
      {"Giant", "giant.pdf",
       "PDF 'giant.pdf': page 1: an image of 10000 × 14000 pixels is over the limit of 80,000,000"},
      {"Damaged", "half.pdf", "PDF 'half.pdf': the PDF file cannot be read"},
      {"Locked", "locked.pdf", "PDF 'locked.pdf': it is locked with a password"},
      {"Fake", "fake.pdf", "PDF 'fake.pdf': the file is not a PDF document"},
      {"Bomb", "bomb.pdf", ""},
      {"Colour", "strip.pdf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string mark = (c.reason.empty() ? "OK_" : "ERR_") + c.file;
    ASSERT_TRUE(WaitFor([&] { return Archived(c.batch).count(mark) == 1; })) << server->Output();
    EXPECT_TRUE(WaitFor([&] { return Batches()[c.batch].status == "created"; }));
    EXPECT_EQ(Activities("AddFileToBatchError", Batches()[c.batch].id), c.reason.empty() ? 0 : 1);
    if (!c.reason.empty()) {
      EXPECT_NE(server->Output().find("\tError importing '" + (batches / c.batch / c.file).string() + "': " + c.reason),
                std::string::npos);
    }
    EXPECT_EQ(webui::test::get("http://127.0.0.1:" + port + "/").status, 200);
  }
  EXPECT_EQ(Sources("Colour"), std::vector<std::string>{"strip.pdf"});
  ASSERT_TRUE(WaitFor([&] { return Files(batches, ".err").size() == 1; })) << server->Output();
  EXPECT_FALSE(std::filesystem::exists(batches / "zeros.tif"));
  EXPECT_NE(server->Output().find("\t\tzeros.tif: the archive unpacks to more than "), std::string::npos);
  const long long peak = PeakMemoryBytes(server->pid());
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 150LL << 20) << "peak resident memory of the input server";
  EXPECT_EQ(webui::test::get("http://127.0.0.1:" + port + "/").status, 200);
}

// A file that keeps changing leaves its folder for later passes while other folders go on.
TEST_P(InputServerTest, AFileStillBeingWrittenWaitsAndTheOthersGoOn) {
  SetJobParam(kJob, "hotfolder_batchesdir", "1");
  SetJobParam(kJob, "hotfolder_opt_dirname", "1");
  SetJobParam(kJob, "hotfolder_opt_batch_base_name", "");
  extra_env_ = {"VARN_INPUT_STABLE_SECONDS=2"};
  const std::string growing = DropText("Batches/Abierto/grande.tif", "II*");
  Drop("Batches/Listo/a.jpg");
  auto writer = std::make_unique<GrowingFile>(growing);
  auto server = StartInput();
  const bool listo = WaitFor([&] { return Batches()["Listo"].status == "created"; });
  // Seen changing on pass after pass: the count of seconds grows.
  const std::string later = server->WaitForOutput("grande.tif' cannot be locked: \\(retry ([3-9]|[1-9][0-9]+)/180\\)");
  writer.reset();
  ASSERT_TRUE(listo) << server->Output();
  EXPECT_FALSE(later.empty()) << server->Output();
  EXPECT_EQ(FilesLeft("Batches/Abierto"), 1);
  EXPECT_EQ(Batches().count("Abierto"), 0u);
}

// A file that cannot be archived: with the continue switch one line and the service goes
// on (the added file is in its batch, a failed one stays where it is); without it the
// service locks itself until a stop request, and then ends with code 1.
TEST_P(InputServerTest, AFileThatCannotBeArchivedLocksTheServiceUnlessItMayGoOn) {
  SetJobParam(kJob, "hotfolder_batchesdir", "1");
  SetJobParam(kJob, "hotfolder_opt_dirname", "1");
  SetJobParam(kJob, "hotfolder_opt_batch_base_name", "");
  std::ofstream(root_ + "/Imported") << "a file where the archive folder should be";
  ASSERT_TRUE(qmk_db(*client_).qmv_sys_set_param("qmv_inputservice_continue_oncriticalerror", "1"));
  Drop("Batches/Sigue/a.jpg");
  DropText("Batches/Sigue/b.doc", "word");
  {
    auto server = StartInput();
    ASSERT_TRUE(WaitFor([&] { return Batches()["Sigue"].status == "created"; })) << server->Output();
    EXPECT_EQ(Sources("Sigue"), std::vector<std::string>{"a.jpg"});
    ASSERT_TRUE(WaitFor([&] { return FilesLeft("Batches/Sigue") == 1; })) << server->Output();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(root_) / job_folder_ / "Batches/Sigue/b.doc"));
    ASSERT_TRUE(WaitForPasses(*server, 3));
    // Tried once: it has not changed since.
    EXPECT_EQ(Activities("AddFileToBatchError", Batches()["Sigue"].id), 1);
    const std::string out = server->Output();
    EXPECT_NE(out.find("CRITICAL ERROR: Service locked due blocked input files found"), std::string::npos);
  }
  ASSERT_TRUE(qmk_db(*client_).qmv_sys_set_param("qmv_inputservice_continue_oncriticalerror", ""));
  Drop("Batches/Bloqueo/c.jpg");
  auto server = Start(VARN_INPUT_SERVER, {"-port:0"});  // a service, without a manager
  const std::string line = "CRITICAL ERROR: Service locked due blocked input files found";
  ASSERT_TRUE(WaitFor([&] {
    const std::string out = server->Output();
    size_t seen = 0;
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++seen;
    return seen >= 2;
  })) << server->Output();
  server->Signal(SIGTERM);
  EXPECT_EQ(server->Wait(), 1) << server->Output();
  // The added file stays recorded in its batch, which a later start closes.
  EXPECT_EQ(Batches()["Bloqueo"].status, "increation");
  std::filesystem::remove(root_ + "/Imported");
  auto restarted = StartInput();
  ASSERT_TRUE(WaitFor([&] { return Batches()["Bloqueo"].status == "created"; })) << restarted->Output();
  EXPECT_EQ(Sources("Bloqueo"), std::vector<std::string>{"c.jpg"});
  EXPECT_EQ(Archived("Bloqueo"), std::multiset<std::string>{"OK_c.jpg"});
}

// Killed at each step of a 20-file import and started again: every file is in exactly one
// batch, archived once, and none is left.
TEST_P(InputServerTest, AServerKilledAtAnyStepOfAnImportLosesAndRepeatsNothing) {
  SetJobParam(kJob, "hotfolder_batchesdir", "1");
  SetJobParam(kJob, "hotfolder_opt_batch_base_name", "K%job_batch_counter%");
  std::set<std::string> expected;
  const char* steps[] = {"added:10", "saved:10", "moved:10", "saved:20"};
  for (int k = 0; k < 4; ++k) {
    const char* step = steps[k];
    SCOPED_TRACE(step);
    const std::string folder = "Batches/Lote" + std::to_string(k);
    std::set<std::string> dropped;
    for (int i = 1; i <= 20; ++i) {
      const std::string name = "f" + std::to_string(k) + "_" + std::to_string(i) + ".jpg";
      Drop(folder + "/" + name);
      dropped.insert(name);
    }
    extra_env_ = {"VARN_INPUT_STABLE_SECONDS=0", std::string("VARN_INPUT_KILL_AT=") + step};
    auto killed = StartInput();
    EXPECT_EQ(killed->Wait(std::chrono::seconds(120)), 128) << killed->Output();
    extra_env_ = {"VARN_INPUT_STABLE_SECONDS=0"};
    auto server = StartInput();
    ASSERT_TRUE(WaitFor([&] { return FilesLeft(folder) == 0; })) << server->Output();
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& [name, row] : Batches())
        if (row.status != "created") return false;
      return true;
    })) << server->Output();
    expected.insert(dropped.begin(), dropped.end());
  }
  std::multiset<std::string> in_batches, archived;
  for (const auto& [name, row] : Batches()) {
    for (const std::string& source : Sources(name)) in_batches.insert(source);
    for (const std::string& file : Archived(name)) archived.insert(file.substr(3));
  }
  EXPECT_EQ(in_batches, std::multiset<std::string>(expected.begin(), expected.end()));
  EXPECT_EQ(archived, std::multiset<std::string>(expected.begin(), expected.end()));
}

}  // namespace

CORE_INSTANTIATE_ENGINES(InputServerTest);
