/*
 * Checks what happens to a batch when the server side works on it: claiming and releasing, zipping
 * and deleting, correcting and reading pages, and handing documents to export modules. The fixture
 * creates one batch of two documents with two pages each, and the tests bring it or the job into
 * the state they need, partly by direct SQL. They then call the library and compare its return
 * value with the status, files or rows it leaves. A batch loaded for writing is checked out to its
 * client, so tests about rival holders use a second client.
 */
#include "BatchTestSupport.h"

#include <core/batch/BatchLock.h>
#include <core/batch/qmk_batch.h>
#include <core/client/ProgramRun.h>
#include <core/db/qmk_recordset.h>
#include <core/files/AtomicFile.h>
#include <core/image/PageImage.h>
#include <core/job/qmk_job.h>
#include <core/ocr/CBatch_processing.h>
#include <core/output/ExportChain.h>
#include <core/output/OutputComponentRegistry.h>

#include <minizip/unzip.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <set>

namespace {

// The runs of the batch servers on the core: claims given back, snapshots, deletion, the
// processing steps with their callbacks and the export chain with its report.
class BatchRunTest : public BatchTest {
 protected:
  // The base set-up can skip or fail the test, which only marks it and does not leave this
  // function. The check therefore has to come before client_ is used.
  void SetUp() override {
    BatchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CreateBatch("Lote 1", 2, 2);
    qmk_recordset rs(*client_);
    rs.add_param("name", "Lote 1");
    ASSERT_TRUE(rs.do_select("SELECT id_batch FROM qmv_batches_status WHERE batch_name = :name"));
    batch_id_ = rs.get_val_string("id_batch");
  }
  // Writes the status column directly, past the claim logic of qmk_batch, so a test can start a
  // case from whatever status it needs.
  void SetState(const std::string& state) {
    qmk_recordset rs(*client_);
    rs.add_param("status", state);
    rs.add_param_id("id", batch_id_);
    rs.execute_or_throw("UPDATE qmv_batches_status SET status = :status WHERE id_batch = :id");
  }
  // The result of get_status is not looked at: a read that fills nothing leaves the string empty,
  // and no status expected in these tests is empty.
  std::string State() {
    std::string status;
    qmk_batch::get_status(*client_, batch_id_, status);
    return status;
  }
  // Makes the batch's claim look like one taken by another run.
  void ClaimAs(const std::string& host, const std::string& program, const std::string& run) {
    // Only the three owner columns change. The status stays as the preceding
    // lock_batch_for_processing call set it, so the row still counts as claimed.
    qmk_recordset rs(*client_);
    rs.add_param("host", host);
    rs.add_param("program", program);
    rs.add_param("run", run);
    rs.add_param_id("id", batch_id_);
    rs.execute_or_throw(
        "UPDATE qmv_batches_status SET process_host = :host, process_program = :program, process_run = :run WHERE "
        "id_batch = :id");
  }
  // A failed ASSERT in here leaves only this helper: the job is then not changed or not saved, and
  // the calling test runs on with the failure recorded.
  void ChangeJob(const std::function<void(C_Varnex_Job&)>& change) {
    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob, "", 0, 0));
    change(job);
    ASSERT_TRUE(job.Save(0));
  }

  // Id of "Lote 1", read back by name in SetUp; the direct SQL and the qmk_batch calls address the
  // batch by it.
  std::string batch_id_;
};

// The two kinds differ in what a claim does to the status: "toprocess" moves the batch to
// in_process, while "toexport" leaves it at ready_to_export. For an export the status alone
// therefore does not show that the batch is taken, and the return values have to.
TEST_P(BatchRunTest, AClaimGivenBackListsTheBatchAsBefore) {
  struct Case {
    const char* listed;
    const char* kind;
    const char* claimed;
  } cases[] = {{"reprocess", "toprocess", "in_process"}, {"ready_to_export", "toexport", "ready_to_export"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SetState(c.listed);
    ASSERT_EQ(qmk_batch::lock_batch_for_processing(*client_, batch_id_, c.kind), 1);
    EXPECT_EQ(State(), c.claimed);
    // This second client lives in the same process, so the 0 below shows that a claim belongs to a
    // client and not to the whole process.
    auto other = NewBatchClient();
    EXPECT_EQ(qmk_batch::release_claim(*other, batch_id_), 0) << "only the claim's own client gives it back";
    EXPECT_EQ(qmk_batch::release_claim(*client_, batch_id_), 1);
    EXPECT_EQ(State(), c.listed);
    EXPECT_EQ(qmk_batch::lock_batch_for_processing(*other, batch_id_, c.kind), 1) << "claimable again";
    // Leaves the batch unclaimed, as the next case has to be able to lock it with client_.
    ASSERT_EQ(qmk_batch::release_claim(*other, batch_id_), 1);
  }
}

// Each row that must stay claimed differs from the first row in one column only: the run, the host
// or the program. A release that ignored one of the three would fail exactly one row. The run id
// starts with a process id, and 999999999 is above the highest one Linux hands out, so that run
// cannot be alive.
TEST_P(BatchRunTest, AtStartOnlyTheClaimsOfThisProgramsGoneRunsOnThisHostAreReleased) {
  const ProgramRun run = ProgramRun::This(*client_);
  struct Case {
    const char* name;
    std::string host, program, run;
    bool released;
  } cases[] = {
      {"a gone run of this program", run.host, run.program, "999999999:1", true},
      {"this run", run.host, run.program, run.run_id, false},
      {"another host", "otra-maquina", run.program, "999999999:1", false},
      {"another program", run.host, "varn_out_server.exe", "999999999:1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases without a release leave the batch at in_process, so the status is put back here. The
    // owner columns are not reset, and the lock below has to succeed over what they hold.
    SetState("created");
    ASSERT_EQ(qmk_batch::lock_batch_for_processing(*client_, batch_id_, "toprocess"), 1);
    ClaimAs(c.host, c.program, c.run);
    // The return value is the number of claims released, and there is one batch to release at
    // most.
    EXPECT_EQ(qmk_batch::release_leftover_claims(*client_), c.released ? 1 : 0);
    EXPECT_EQ(State(), c.released ? "created" : "in_process");
  }
}

TEST_P(BatchRunTest, ASnapshotZipsTheBatchFolderAndDeleteRemovesIt) {
  C_Varnex_Batch batch(*client_, 0, nullptr);
  // Loaded read-only, so this object holds no check-out; that lets the other client take one
  // further down and makes the refusal of Delete come from that client alone.
  ASSERT_TRUE(batch.Load(kJob, "Lote 1", 1, 0, ""));
  // Snapshots go below the data folder, so pointing it at the test's folder gives the path
  // snapshots/<job> expected below.
  client_->setup_options().data_folder = folder_.Path();
  ASSERT_TRUE(batch.TakeSnapShot()) << batch.GetLastErrorText();
  const std::filesystem::path zip = batch.GetLastSnapShot();
  EXPECT_EQ(zip.parent_path(), folder_ / "snapshots" / kJob);
  std::set<std::string> names;
  unzFile file = unzOpen64(zip.c_str());
  ASSERT_NE(file, nullptr);
  // minizip answers with a code other than UNZ_OK after the last entry, which ends the loop.
  for (int at = unzGoToFirstFile(file); at == UNZ_OK; at = unzGoToNextFile(file)) {
    char name[512];
    unzGetCurrentFileInfo64(file, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
    names.insert(name);
  }
  unzClose(file);
  EXPECT_TRUE(names.count("Lote 1/batch_config.xml"));
  EXPECT_EQ(names.size(),
            static_cast<size_t>(std::distance(std::filesystem::recursive_directory_iterator(batch.GetFolder()), {})) -
                2)  // the two document folders are no entries
      << "every file and nothing else";
  for (const auto& entry : std::filesystem::directory_iterator(zip.parent_path()))
    EXPECT_EQ(entry.path().extension(), ".zip") << "no temporary file left";

  // Loading for writing takes the check-out in the name of the second client. Delete has to refuse
  // with 0 and leave the folder alone until CheckIn gives it back.
  auto holder = NewBatchClient();
  C_Varnex_Batch held(*holder, 0, nullptr);
  ASSERT_TRUE(held.Load(kJob, "Lote 1", 0, 0, ""));
  EXPECT_EQ(batch.Delete(), 0) << "held by another client";
  EXPECT_TRUE(std::filesystem::exists(batch.GetFolder()));
  held.CheckIn();
  // Copied before the deletion, so the check afterwards does not depend on what the batch object
  // still knows.
  const std::string folder = batch.GetFolder();
  EXPECT_EQ(batch.Delete(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_FALSE(BatchLock::Find(*client_, BatchLock::Key(kJob, "Lote 1")));
}

// The frame is 10 pixels on each side of a page 300 wide and 400 high, so the crop must leave 300
// - 20 = 280 by 400 - 20 = 380.
TEST_P(BatchRunTest, CropCutsTheDarkScannerBordersOnly) {
  cv::Mat scanned(400, 300, CV_8UC3, cv::Scalar(255, 255, 255));
  for (const cv::Rect band : {cv::Rect(0, 0, 300, 10), cv::Rect(0, 390, 300, 10), cv::Rect(0, 0, 10, 400),
                              cv::Rect(290, 0, 10, 400)})  // a 10-pixel dark frame
    scanned(band).setTo(cv::Scalar(0, 0, 0));
  // Dark ink well inside the page: a crop that went on to the first text instead of stopping at
  // the end of the frame would give smaller sizes than those expected.
  cv::putText(scanned, "TEXT", cv::Point(60, 200), cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(0, 0, 0), 3);
  const std::string framed = (folder_ / "framed.png").string();
  ASSERT_TRUE(cv::imwrite(framed, scanned));
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Lote 1", 0, 0, ""));
  batch.StartNewDoc();
  ASSERT_EQ(batch.AddElementToJob(0, framed, ""), 1);
  varn_fs& fs = batch.GetFS();
  // AddElementToJob puts the page into the document just started, which is the last one, and it is
  // the only page there.
  varn_item* page = fs.get_item(fs.get_item_count() - 1)->get_item(0);
  EXPECT_EQ(batch.CropPage(page, 0), 1);
  EXPECT_EQ(page->get_FieldValue("ImageWidth"), "280");
  EXPECT_EQ(page->get_FieldValue("ImageHeight"), "380");
  EXPECT_EQ(batch.CropPage(page, 0), 0) << "nothing more to cut";
  EXPECT_EQ(batch.CropPage(fs.get_item(0)->get_item(0), 0), 0) << "a page without borders stays";
}

// Pages each of the page image steps changes (a page scanned at a slant, one in a dark scanner
// frame, a tinted colour page, a grey page above 300 dpi) and one none changes, `copies` times
// over: the files, named by their order.
std::vector<std::string> StepPages(const std::filesystem::path& folder, int copies) {
  // cv::Mat takes rows first, so the page is 1200 wide and 1600 high. The twelve lines of text
  // stand 100 pixels apart, from 200 to 1300.
  cv::Mat text(1600, 1200, CV_8UC3, cv::Scalar(255, 255, 255));
  for (int line = 0; line < 12; ++line)
    cv::putText(text, "Factura 2024 linea " + std::to_string(line), cv::Point(100, 200 + line * 100),
                cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(0, 0, 0), 3);
  cv::Mat framed = text.clone();
  // The line is drawn centred on the edge of the image, so about half of its 40 pixels fall
  // inside: a dark border of some 20 pixels on each side.
  cv::rectangle(framed, cv::Rect(0, 0, framed.cols, framed.rows), cv::Scalar(0, 0, 0), 40);
  cv::Mat tinted = text.clone();
  // The mask picks the light pixels only, so the paper takes the tint and the ink stays black.
  tinted.setTo(cv::Scalar(170, 200, 235), text > 128);
  cv::Mat grey;
  cv::cvtColor(tinted, grey, cv::COLOR_BGR2GRAY);
  cv::Mat bilevel;
  // The tinted paper turns into grey 207 (0.114 * 170 + 0.587 * 200 + 0.299 * 235), which is above
  // 128 and becomes white, while the ink stays black. The result is a pure black and white page.
  cv::threshold(grey, bilevel, 128, 255, cv::THRESH_BINARY);
  const struct {
    cv::Mat image;
    int dpi;
  } kinds[] = {{RotatePageImage(text, 3), 300}, {framed, 300}, {tinted, 200}, {grey, 400}, {bilevel, 300}};
  std::vector<std::string> files;
  for (int copy = 0; copy < copies; ++copy)
    for (const auto& kind : kinds) {
      // The name is built before the element is added, so the numbers start at page0.tif and match
      // the index in the list; four copies end at page19.tif.
      files.push_back((folder / ("page" + std::to_string(files.size()) + ".tif")).string());
      SavePageImage(kind.image, files.back(), kind.dpi);
    }
  return files;
}

// The page image steps run on every active core give each page what the same steps give one
// page at a time: the same image file to the byte and the same size and resolution fields.
TEST_P(BatchRunTest, ThePageImageStepsOnEveryCoreGiveWhatOnePageAtATimeGives) {
  std::filesystem::create_directories(folder_ / "steps");
  const std::vector<std::string> files = StepPages(folder_ / "steps", 4);
  // ASSERT macros cannot be used in a function that returns a value, so failures in here are only
  // recorded, and the caller checks HasFailure before it goes on.
  const auto make = [&](const std::string& name) {
    auto batch = std::make_unique<C_Varnex_Batch>(*client_, 0, nullptr);
    EXPECT_TRUE(batch->Load(kJob, name, 0, 0, "created")) << batch->GetLastErrorText();
    batch->StartNewDoc();
    for (const std::string& file : files) EXPECT_EQ(batch->AddElementToJob(0, file, ""), 1);
    return batch;
  };
  const std::unique_ptr<C_Varnex_Batch> parallel = make("Parallel"), single = make("Single");
  ASSERT_FALSE(HasFailure());
  // Looks at document 0 alone, because make puts all the files into one document. Both batches get
  // the files in the same order, so equal indexes mean the same source file.
  const auto pages = [](C_Varnex_Batch& batch) {
    std::vector<varn_item*> all;
    for (int p = 0; p < batch.GetFS().get_item(0)->get_item_count(); ++p)
      all.push_back(batch.GetFS().get_item(0)->get_item(p));
    return all;
  };
  CBatch_processing processing(*client_);
  int told = 0;
  // The counter is a plain int, so this relies on progress calls not overlapping even though the
  // pages are worked on in parallel.
  processing.SetProgressCallback([&](int, int, int, int, const std::string&) { return ++told; });
  ASSERT_EQ(processing.process_batch(parallel.get(), nullptr, 1, "DESKEW;CROP;IMGPREPRO"), 1);
  EXPECT_EQ(processing.result_status(), "processed");
  // One call for each page and step: 3 steps over 20 files make 60.
  EXPECT_EQ(told, 3 * static_cast<int>(files.size()));
  int changed = 0;
  for (varn_item* page : pages(*single)) {
    // Same order as in the step string above, since each step works on the image the one before it
    // left.
    changed += single->DeSkewPage(page, 0, 0);
    changed += single->CropPage(page, 0);
    changed += single->PreparePage(page);
  }
  // Four copies of the four pages meant to change make 16. A page may be changed by more than one
  // step, so the sum can be higher.
  EXPECT_GE(changed, 4 * 4) << "each step changes some pages";
  const std::vector<varn_item*> expected = pages(*single), got = pages(*parallel);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(files[i]);
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print the bytes of both image files when
    // they differ.
    EXPECT_TRUE(ReadWholeFile(got[i]->get_ImageFile()) == ReadWholeFile(expected[i]->get_ImageFile()));
    for (const char* field : {"ImageWidth", "ImageHeight", "ImageDpi"})
      EXPECT_EQ(got[i]->get_FieldValue(field), expected[i]->get_FieldValue(field)) << field;
  }
}

TEST_P(BatchRunTest, TheOcrStepReadsEveryPageAndStopsWhenCancelled) {
  enum Stop { kNever, kAtOnce, kAfterAPage };
  struct Case {
    const char* name;
    Stop stop;
  } cases[] = {{"whole run", kNever}, {"stopped before it starts", kAtOnce}, {"stopped after a page", kAfterAPage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded afresh for each case, so that marks from the previous case are not counted: the
    // second case expects no page to be read although the first one read all four.
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Lote 1", 0, 0, ""));
    CBatch_processing processing(*client_);
    std::vector<std::string> texts;
    processing.SetProgressCallback([&](int steps, int step, int items, int item, const std::string& text) {
      // Step and item arrive counted from 0 and are noted from 1, so the second of four pages in a
      // single step gives "1/1 2/4 OCR".
      texts.push_back(std::to_string(step + 1) + "/" + std::to_string(steps) + " " + std::to_string(item + 1) + "/" +
                      std::to_string(items) + " " + text.substr(0, 3));
      return 1;
    });
    // The third case asks for the stop as soon as one progress text has been noted, so it depends
    // on the progress callback above having run.
    processing.SetCancelCallback([&] { return c.stop == kAtOnce || (c.stop == kAfterAPage && !texts.empty()); });
    // A cancelled run also returns 1; whether it was completed or stopped shows only in
    // result_status.
    ASSERT_EQ(processing.process_batch(&batch, nullptr, 1, "OCR"), 1);
    int read = 0;
    varn_fs& fs = batch.GetFS();
    for (int d = 0; d < fs.get_item_count(); ++d)
      for (int p = 0; p < fs.get_item(d)->get_item_count(); ++p) {
        varn_item* page = fs.get_item(d)->get_item(p);
        if (page->get_FieldValue("OCR") != "tesseract") continue;
        ++read;  // a page marked read has its words
        EXPECT_NE(ReadWholeFile(page->get_WordsFile()).find("PAGE"), std::string::npos);
      }
    EXPECT_EQ(processing.result_status(), c.stop == kNever ? "processed" : "cancelled");
    // Pages under way when the stop comes are finished; none starts after it.
    EXPECT_EQ(read, c.stop == kAtOnce ? 0 : c.stop == kNever ? 4 : static_cast<int>(texts.size()));
    // How many pages are under way at the stop may vary, so beyond matching the progress calls
    // only the lower limit is fixed.
    if (c.stop == kAfterAPage) {
      EXPECT_GE(read, 1);
    }
    if (c.stop != kNever) continue;
    EXPECT_EQ(texts, (std::vector<std::string>{"1/1 1/4 OCR", "1/1 2/4 OCR", "1/1 3/4 OCR", "1/1 4/4 OCR"}));
    // The monitor table holds one row per page, step first and then item, with the same numbers as
    // the texts. The whole run is the first case, so no earlier run in this test has added rows
    // for the batch.
    qmk_recordset rs(*client_);
    rs.add_param_id("id", batch_id_);
    ASSERT_TRUE(rs.do_select("SELECT item FROM qmv_process_monitor WHERE batch_id = :id ORDER BY id"));
    std::vector<std::string> items;
    for (; !rs.is_eof(); rs.move_next()) items.push_back(rs.get_val_string("item"));
    EXPECT_EQ(items, (std::vector<std::string>{"1-1;1-4", "1-1;2-4", "1-1;3-4", "1-1;4-4"}));
  }
}

// A module that records what it got; its kind is registered for the test only.
class RecordingModule : public IVarn_outmod {
 public:
  // The registry's factory creates the module, so the test never holds the instance; a static list
  // lets it read what was delivered. It outlives the modules and has to be cleared between cases.
  static std::vector<std::string>& Got() {
    static std::vector<std::string> got;
    return got;
  }
  // Searches the raw text for marker words instead of parsing it, which is why the cases can
  // simply write docstatus=error or fail next to the module parameter.
  long LoadConfiguration(const std::string& text) override {
    filter_ = text.find("docstatus=error") != std::string::npos ? "docstatus=error" : "docstatus=any";
    fails_ = text.find("fail") != std::string::npos;
    return 0;
  }
  std::string GetConfiguration() override { return {}; }
  std::string InstanceName() override { return "recorder"; }
  std::string GetParameter(const std::string& name) override { return name == "sourcefilters" ? filter_ : ""; }
  bool SetParameter(const std::string&, const std::string&) override { return true; }
  std::string GetInformation(const std::string&) override { return {}; }
  // Notes format and number of files for each document before it reports failure, so a failing
  // module still shows what it was given.
  bool Export(C_Varnex_Batch&, const std::vector<ExportDocument>& documents, ExportReport&) override {
    for (const ExportDocument& document : documents)
      Got().push_back(document.format + ":" + std::to_string(document.files.size()));
    return !fails_;
  }

 private:
  // Filled by LoadConfiguration, so the configuration has to be loaded before "sourcefilters" is
  // asked for.
  std::string filter_;
  bool fails_ = false;
};

TEST_P(BatchRunTest, TheExportChainFeedsEachModuleThroughItsFilterAndReportsWhatFailed) {
  OutputComponentRegistry::RegisterModule("test_recorder",
                                          [](varn_client&) { return std::make_unique<RecordingModule>(); });
  using Module = C_Varnex_Job::Module;
  const std::string kind = "<c><p n=\"qmv_module\">test_recorder</p></c>";
  struct Case {
    const char* name;
    std::vector<Module> modules;
    int result;
    std::vector<std::string> got;
    const char* line;
  } cases[] = {
      {"empty chain", {}, 1, {}, "The job has no output modules"},
      {"every document", {{"m", "x", "", kind, true}}, 1, {"ScannedImageFormat:2", "ScannedImageFormat:2"}, ""},
      {"documents with errors",
       {{"m", "x", "", "<c><p n=\"qmv_module\">test_recorder</p>docstatus=error</c>", true}},
       1,
       {"ScannedImageFormat:2"},
       ""},
      {"inactive module", {{"m", "x", "", kind, false}}, 1, {}, ""},
      {"missing kind",
       {{"sp", "varn_out_sharepoint", "", "", true}},
       0,
       {},
       "The output module kind \"varn_out_sharepoint\" is not installed"},
      {"document management module without its server's client",
       {{"dms", "VarnOutput.MFiles", "", "<c><p n=\"qmv_module\">varn_out_mfiles</p></c>", true}},
       0,
       {},
       "The document management server cannot be reached from this system: 2 documents not exported"},
      {"source not in the chain", {{"m", "x", "Factura-e", kind, true}}, 0, {}, "Its source \"Factura-e\" is not in"},
      {"failing module",
       {{"m", "x", "", "<c><p n=\"qmv_module\">test_recorder</p>fail</c>", true}},
       0,
       {"ScannedImageFormat:2", "ScannedImageFormat:2"},
       "The delivery failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The job is saved before the batch is loaded, so the batch and the chain work with this
    // case's modules.
    ChangeJob([&](C_Varnex_Job& job) { job.output_modules = c.modules; });
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Lote 1", 0, 0, ""));
    // Gives the second document an error, so the filter docstatus=error lets one document through
    // and docstatus=any lets both through.
    batch.GetFS().get_item(1)->val_error = 1;
    RecordingModule::Got().clear();
    CBatch_processing processing(*client_);
    EXPECT_EQ(processing.export_batch(&batch, nullptr, 1), c.result);
    EXPECT_EQ(batch.GetExportResult(), c.result);
    EXPECT_EQ(RecordingModule::Got(), c.got);
    EXPECT_EQ(batch.GetFS().get_item(0)->get_FieldValue("doc_status"), c.result ? "exported" : "manual_index");
    // Runs the chain a second time, directly, to get at the path of its report. The module may
    // record documents again, so the comparison with Got() has to come before this.
    ExportChain chain(*client_, batch);
    chain.Run([](int, int, int, const std::string&) {}, {});
    const std::string report = ReadWholeFile(chain.report_file());
    // These three bytes are the UTF-8 byte order mark.
    EXPECT_EQ(report.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(report.find(c.line), std::string::npos) << report;
    EXPECT_NE(report.find("result=\"" + std::to_string(c.result) + "\""), std::string::npos);
  }
  // The registration would otherwise outlast this test, and its factory makes a module that exists
  // only here.
  OutputComponentRegistry::Unregister("test_recorder");
}

// The parameter is accepted in two spellings, as a p element with the name in its n attribute or
// as an element of that name. Text that is not XML gives the second argument.
TEST(ExportChainKind, TheKindIsTheQmvModuleParameterElseTheProgid) {
  EXPECT_EQ(ExportChain::KindOf("<c><p n=\"qmv_module\">varn_out_ftp</p></c>", "x"), "varn_out_ftp");
  EXPECT_EQ(ExportChain::KindOf("<c><qmv_module>qmv_conv_facturae</qmv_module></c>", "x"), "qmv_conv_facturae");
  EXPECT_EQ(ExportChain::KindOf("not xml", "varn_out_mfiles"), "varn_out_mfiles");
}

CORE_INSTANTIATE_ENGINES(BatchRunTest);

}  // namespace
