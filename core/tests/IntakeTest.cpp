// The intake calls of the core on both engines: option texts that outside names cannot
// extend, page choices, the job's separation, batch counters and names, owners and the
// core's variables.
#include "BatchTestSupport.h"

#include <core/batch/ImportSpec.h>
#include <core/batch/PdfIntake.h>
#include <core/batch/qmk_batch.h>
#include <core/db/qmk_recordset.h>
#include <core/files/AtomicFile.h>
#include <core/image/PageImage.h>
#include <core/job/qmk_job.h>
#include <core/ocr/CBatch_processing.h>
#include <core/ocr/PdfZoneText.h>
#include <core/ocr/varn_HOCR.h>
#include <core/users/qmv_user.h>
#include <platform/CPluginLibrary.h>
#include <tests/support/TestPatchSheets.h>
#include <tests/support/TestPdfs.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>

namespace {

class IntakeTest : public BatchTest {
 protected:
  // A TIFF of `pages` frames, each with its number drawn on it.
  std::string MakeMultipage(const std::string& name, int pages) {
    std::vector<cv::Mat> frames;
    for (int p = 1; p <= pages; ++p) {
      cv::Mat image(300, 400, CV_8UC1, cv::Scalar(255));
      cv::putText(image, std::to_string(p), cv::Point(100, 200), cv::FONT_HERSHEY_SIMPLEX, 4.0, cv::Scalar(0), 6);
      frames.push_back(image);
    }
    std::string path = (folder_ / "input" / name).string();
    std::filesystem::create_directories(folder_ / "input");
    EXPECT_TRUE(cv::imwritemulti(path, frames)) << path;
    return path;
  }

  // The files module of the build, registered in this test's machine settings (until
  // TearDown).
  void RegisterFilesModule() {
    ::setenv("VARN_MACHINE_SETTINGS", (folder_ / "machine.ini").string().c_str(), 1);
    ::setenv("VARN_USER_SETTINGS", (folder_ / "user.ini").string().c_str(), 1);
    std::string error;
    auto library = platform::CPluginLibrary::Open(VARN_STDINPUT_PATH, error);
    ASSERT_TRUE(library) << error;
    ASSERT_EQ(library->RegisterServer(), platform::S_OK);
  }
  void TearDown() override {
    ::unsetenv("VARN_MACHINE_SETTINGS");
    ::unsetenv("VARN_USER_SETTINGS");
    BatchTest::TearDown();
  }

  std::string Column(const std::string& sql, const std::string& id) {
    qmk_recordset rs(*client_);
    rs.add_param_id("id", id);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    return rs.is_eof() ? "<none>" : rs.get_val_string("v");
  }
};

TEST_P(IntakeTest, AMultipageDropWaitsForAPageChoiceThatThenTakesOnlyThosePages) {
  std::string tiff = MakeMultipage("three.tif", 3);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Multi", 0, 0, "increation")) << batch.GetLastErrorText();
  const std::string drop = ImportSpec::Item("SrcDoc", "three.tif") + ImportSpec::Item("ContentType", "image/tiff");
  EXPECT_EQ(batch.AddElementToJob(0, tiff, drop + ImportSpec::kModeDropFiles), C_Varnex_Batch::kMultipageWantsPages);
  EXPECT_EQ(batch.GetFS().page_count(), 0);
  EXPECT_EQ(batch.AddElementToJob(0, tiff, drop + ImportSpec::PagesItem("2-3")), 2);
  // Without the drop mark every page comes in; a one-page file never asks.
  EXPECT_EQ(batch.AddElementToJob(0, tiff, drop), 3);
  EXPECT_EQ(batch.AddElementToJob(0, MakePageImage("one.png", "ONE"), drop + ImportSpec::kModeDropFiles), 1);
  EXPECT_EQ(batch.GetFS().page_count(), 6);
  EXPECT_EQ(batch.GetFS().get_item(0)->get_FieldValue("SrcFile"), "three.tif");
}

// A client's file name with ";", "=", "*" or quotes stays one value: it cannot switch on
// options, choose pages or drop the page choice.
TEST_P(IntakeTest, AHostileFileNameCannotAddOptions) {
  std::string tiff = MakeMultipage("hostile.tif", 3);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Hostile", 0, 0, "increation")) << batch.GetLastErrorText();
  const std::string name = "a.tif;PagesToExtact=*(1)*;removeReadonly=\"true\"**MODEDROPFILES**";
  std::string spec = ImportSpec::Item("SrcDoc", name) + ImportSpec::kModeDropFiles;
  EXPECT_EQ(batch.AddElementToJob(0, tiff, spec), C_Varnex_Batch::kMultipageWantsPages);
  spec = ImportSpec::Item("SrcDoc", name) + ImportSpec::PagesItem("1-");
  EXPECT_EQ(batch.AddElementToJob(0, tiff, spec), 3);
  EXPECT_EQ(batch.GetFS().get_item(0)->get_FieldValue("SrcFile"), name);
}

TEST_P(IntakeTest, EveryNPagesSeparationStartsANewDocumentWhenOneIsFull) {
  struct Case {
    std::string active, pages;
    int documents;
  } cases[] = {{"1", "2", 3}, {"1", "0", 1}, {"0", "2", 1}, {"1", "x", 1}};
  std::string image = MakePageImage("p.png", "P", 400, 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.active + "/" + c.pages);
    qmv_user user(*client_);
    ASSERT_TRUE(user.load_user("", "admin", ""));
    user.save_param(std::string(kJob) + "_split_batch_pages_NumPages_active", c.active);
    user.save_param(std::string(kJob) + "_split_batch_pages_NumPages_pages", c.pages);
    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob));
    job.qmk_check_user_options(user);
    C_Varnex_Batch batch(*client_, 0, &job);
    ASSERT_TRUE(batch.Load(kJob, "Split" + c.active + c.pages, 0, 0, "increation")) << batch.GetLastErrorText();
    for (int p = 0; p < 5; ++p) ASSERT_EQ(batch.AddElementToJob(0, image, ""), 1);
    EXPECT_EQ(batch.GetFS().get_item_count(), c.documents);
  }
}

// Embedded page images come in as stored: a JPEG byte for byte, a decoded image at its own
// size; a page without one image is rendered at the asked resolution.
TEST_P(IntakeTest, PdfPageImagesAreTakenAtTheirOwnResolution) {
  std::filesystem::create_directories(folder_ / "input");
  const std::string scanned = (folder_ / "input" / "scanned.pdf").string();
  const std::string text = (folder_ / "input" / "text.pdf").string();
  const std::string jpeg = (folder_ / "input" / "page.jpg").string();
  const std::string jpeg_pdf = (folder_ / "input" / "jpeg.pdf").string();
  ASSERT_TRUE(WriteTestPdf(scanned, 2, false));
  ASSERT_TRUE(WriteTestPdf(text, 2, true));
  cv::Mat page(1100, 850, CV_8UC3, cv::Scalar(255, 255, 255));
  cv::putText(page, "JPEG", cv::Point(100, 500), cv::FONT_HERSHEY_SIMPLEX, 6, cv::Scalar(0, 0, 0), 12);
  ASSERT_TRUE(cv::imwrite(jpeg, page));
  ASSERT_TRUE(WriteJpegPdf(jpeg_pdf, jpeg, 850, 1100, 612, 792));  // 100 dpi on a letter page
  struct Case {
    std::string file, pages;
    std::vector<std::pair<int, int>> sizes;
  } cases[] = {
      {scanned, "1-", {{298, 420}, {298, 420}}},
      {scanned, "2", {{298, 420}}},
      {text, "1-", {{596, 840}, {596, 840}}},
      {jpeg_pdf, "1-", {{850, 1100}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.pages);
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Pdf" + std::to_string(++n), 0, 0, "increation")) << batch.GetLastErrorText();
    PdfIntakeOptions options;
    options.pages = c.pages;
    options.resolution = 144;
    ASSERT_EQ(varn_AddPdfExtractImagesDrop(batch, c.file, options), 1);
    ASSERT_EQ(batch.GetFS().get_item_count(), 1);
    varn_item* document = batch.GetFS().get_item(0);
    std::vector<std::pair<int, int>> sizes;
    for (int i = 0; i < document->get_item_count(); ++i)
      sizes.emplace_back(std::stoi(document->get_item(i)->get_FieldValue("ImageWidth")),
                         std::stoi(document->get_item(i)->get_FieldValue("ImageHeight")));
    EXPECT_EQ(sizes, c.sizes);
    if (c.file == jpeg_pdf) {
      const std::string stored = document->get_item(0)->get_ImageFile();
      EXPECT_EQ(std::filesystem::path(stored).extension(), ".jpg");
      EXPECT_EQ(ReadWholeFile(stored), ReadWholeFile(jpeg));
    }
  }
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "NotPdf", 0, 0, "increation"));
  EXPECT_EQ(varn_AddPdfExtractImagesDrop(batch, jpeg, PdfIntakeOptions{}), 0);
}

// Rendered by poppler or by Ghostscript, a text PDF's pages keep their own text as page
// words where the page image shows it (OCR then leaves them alone), each page kept as a
// one-page PDF and the whole PDF once in the document; without the options nothing is kept.
TEST_P(IntakeTest, PdfPagesKeepTheirTextLayerAndTheirOriginalWhenAsked) {
  std::filesystem::create_directories(folder_ / "input");
  const std::string text = (folder_ / "input" / "text.pdf").string();
  ASSERT_TRUE(WriteTestPdf(text, 2, true));
  using Renderer = int (*)(C_Varnex_Batch&, const std::string&, const PdfIntakeOptions&);
  struct Case {
    const char* name;
    Renderer render;
    bool keep;
  } cases[] = {{"poppler", &varn_AddPdfConvertToImageO2Sol, true},
               {"ghostscript", &varn_AddPdfConvertToImageGhostcript, true},
               {"nothing asked", &varn_AddPdfConvertToImageO2Sol, false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Texto" + std::to_string(++n), 0, 0, "increation")) << batch.GetLastErrorText();
    PdfIntakeOptions options;
    options.resolution = 144;
    options.extract_text = options.keep_page = options.keep_document = c.keep;
    ASSERT_EQ(c.render(batch, text, options), 1);
    ASSERT_EQ(batch.GetFS().get_item_count(), 1);
    varn_item* document = batch.GetFS().get_item(0);
    ASSERT_EQ(document->get_item_count(), 2);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      varn_item* page = document->get_item(i);
      EXPECT_EQ(page->get_FieldValue("ImageWidth"), "596");
      EXPECT_EQ(page->get_FieldValue("ImageHeight"), "840");
      if (!c.keep) {
        EXPECT_FALSE(std::filesystem::exists(page->get_WordsFile()));
        EXPECT_EQ(page->get_FieldValue("OCR"), "");
        EXPECT_EQ(page->get_FieldValue("pdf_source_file"), "");
        continue;
      }
      EXPECT_EQ(page->get_FieldValue("OCR"), "varn_ascii2hocr");
      varn_HOCR words;
      ASSERT_EQ(words.load(page->get_WordsFile(), 1), 1);
      ASSERT_EQ(words.words().size(), 2u);
      EXPECT_EQ(words.words()[0].text, "Page");
      EXPECT_EQ(words.words()[1].text, std::to_string(i + 1));
      // "Page" is drawn from 40 points across with its baseline 120 points down, at 2 pixels a point.
      EXPECT_NEAR(words.words()[0].left, 80, 6);
      EXPECT_GT(words.words()[0].top, 170);
      EXPECT_LT(words.words()[0].bottom, 270);
      const std::string kept = page->get_FieldValue("pdf_source_file");
      EXPECT_EQ(kept, page->get_ImageFile() + ".pdf");
      EXPECT_EQ(page->get_FieldValue("pdf_source_page"), "1");
      EXPECT_EQ(PdfZoneText(kept, 1, 0, 0, 105, 148), "Page " + std::to_string(i + 1));
      EXPECT_EQ(PdfZoneText(kept, 2, 0, 0, 105, 148), "");  // one page only
    }
    const std::string whole = document->get_FieldValue("pdf_source_document");
    EXPECT_EQ(whole.empty(), !c.keep);
    if (!c.keep) continue;
    EXPECT_EQ(ReadWholeFile(whole), ReadWholeFile(text));
    // The OCR step keeps words that came from the text layer.
    CBatch_processing processing(*client_);
    ASSERT_EQ(processing.process_batch(&batch, nullptr, 1, "OCR"), 1);
    EXPECT_EQ(document->get_item(0)->get_FieldValue("OCR"), "varn_ascii2hocr");
    EXPECT_NE(ReadWholeFile(document->get_item(0)->get_WordsFile()).find("varn_ascii2hocr"), std::string::npos);
  }
}

// A job's PDF settings: "auto" takes a scanned PDF's own images (at their resolution) and
// renders a text PDF at the job's; without a "SaveOriginalPDF_Page" value the older key decides.
TEST_P(IntakeTest, APdfImportFollowsTheJobsPdfSettings) {
  std::filesystem::create_directories(folder_ / "input");
  const std::string text = (folder_ / "input" / "text.pdf").string();
  const std::string scanned = (folder_ / "input" / "scanned.pdf").string();
  ASSERT_TRUE(WriteTestPdf(text, 1, true));
  ASSERT_TRUE(WriteTestPdf(scanned, 1, false));
  C_Varnex_Job job(*client_, 0);
  ASSERT_TRUE(job.Load(kJob, "", 0, 0));
  const std::string job_id = job.GetGuid();
  PdfImportSettings defaults = varn_PdfImportSettingsOfJob(*client_, job_id, "200");
  EXPECT_EQ(defaults.mode, "auto");
  EXPECT_EQ(defaults.intake.resolution, 200);
  EXPECT_TRUE(defaults.intake.extract_text && defaults.intake.omit_text_in_images && defaults.intake.keep_page);
  EXPECT_FALSE(defaults.intake.keep_document || defaults.orientate);
  ASSERT_TRUE(qmk_job::set_param(*client_, job_id, "hotfolder_SaveOriginalPDF_Page", ""));
  ASSERT_TRUE(qmk_job::set_param(*client_, job_id, "hotfolder_SaveOriginalPDF", "0"));
  ASSERT_TRUE(qmk_job::set_param(*client_, job_id, "hotfolder_opt_pdf_res", "144"));
  PdfImportSettings settings = varn_PdfImportSettingsOfJob(*client_, job_id, "300");
  EXPECT_FALSE(settings.intake.keep_page);
  EXPECT_EQ(settings.intake.resolution, 144);
  struct Case {
    std::string file;
    std::string width;
    bool words;
    const char* used;  // the way "auto" took
  } cases[] = {{scanned, "298", false, "extract"}, {text, "596", true, "convert"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    C_Varnex_Batch batch(*client_, 0, nullptr);
    ASSERT_TRUE(batch.Load(kJob, "Ajustes" + std::to_string(++n), 0, 0, "increation"));
    std::string used;
    ASSERT_TRUE(varn_ImportPdf(*client_, batch, c.file, settings, &used));
    EXPECT_EQ(used, c.used);
    varn_item* page = batch.GetFS().get_item(0)->get_item(0);
    EXPECT_EQ(page->get_FieldValue("ImageWidth"), c.width);
    EXPECT_EQ(std::filesystem::exists(page->get_WordsFile()), c.words);
    EXPECT_EQ(page->get_FieldValue("pdf_source_file"), "");
  }
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "NoPdf", 0, 0, "increation"));
  EXPECT_FALSE(varn_ImportPdf(*client_, batch, (folder_ / "input" / "missing.pdf").string(), settings));
}

// Under the job's patch code separation a patch code I sheet is dropped and starts a new
// document; a file that is only a sheet gives kSeparatorPage. Other patches are pages.
TEST_P(IntakeTest, APatchCodeISheetSeparatesDocumentsUnderThePatchCodeSeparation) {
  std::filesystem::create_directories(folder_ / "input");
  const std::string sheets = (folder_ / "input" / "sheets.tif").string();
  const cv::Mat page(600, 500, CV_8UC3, cv::Scalar(255, 255, 255));
  ASSERT_TRUE(cv::imwritemulti(
      sheets, std::vector<cv::Mat>{page, PatchSheet("1100", 100), page, page, PatchSheet("1100", 100, true), page}));
  const std::string sheet = (folder_ / "input" / "sheet.png").string();
  ASSERT_TRUE(cv::imwrite(sheet, PatchSheet("1100", 100)));
  const std::string other = (folder_ / "input" / "patch2.png").string();
  ASSERT_TRUE(cv::imwrite(other, PatchSheet("1001", 100)));
  for (const char* flag : {"1", "0"}) {
    SCOPED_TRACE(std::string("split_patchcode_type1 ") + flag);
    C_Varnex_Job job(*client_, 0);
    ASSERT_TRUE(job.Load(kJob));
    job.settings["split_patchcode_type1"] = flag;
    ASSERT_TRUE(job.Save(0));
    ASSERT_TRUE(job.Load(kJob));
    C_Varnex_Batch batch(*client_, 0, &job);
    ASSERT_TRUE(batch.Load(kJob, std::string("Patch") + flag, 0, 0, "increation")) << batch.GetLastErrorText();
    const bool separating = flag == std::string("1");
    EXPECT_EQ(batch.AddElementToJob(0, sheets, ""), separating ? 4 : 6);
    EXPECT_EQ(batch.AddElementToJob(0, sheet, ""), separating ? C_Varnex_Batch::kSeparatorPage : 1);
    EXPECT_EQ(batch.AddElementToJob(0, other, ""), 1);
    std::vector<int> pages;
    for (int i = 0; i < batch.GetFS().get_item_count(); ++i)
      pages.push_back(batch.GetFS().get_item(i)->get_item_count());
    EXPECT_EQ(pages, separating ? (std::vector<int>{1, 2, 1, 1}) : (std::vector<int>{8}));
  }
}

TEST_P(IntakeTest, TheUsersSeparationChoiceReplacesTheJobsAndClearsTheFurtherWays) {
  C_Varnex_Job job(*client_, 0);
  ASSERT_TRUE(job.Load(kJob));
  job.settings["split_manual"] = "1";
  job.settings["split_barcode"] = "1";
  job.settings["split_each_file"] = "1";
  ASSERT_TRUE(job.Save(0));
  ASSERT_TRUE(job.Load(kJob));
  EXPECT_EQ(job.separation.manual, 1);
  EXPECT_EQ(job.separation.barcode, 1);
  qmv_user user(*client_);
  ASSERT_TRUE(user.load_user("", "admin", ""));
  // Without choices of the user the job's flags stay.
  job.qmk_check_user_options(user);
  EXPECT_EQ(job.separation.manual, 1);
  EXPECT_EQ(job.separation.each_file, 1);
  user.save_param(std::string(kJob) + "_split_batch_pages_Manual_active", "0");
  user.save_param(std::string(kJob) + "_split_batch_pages_PatchCode_active_Type1", "1");
  user.save_param(std::string(kJob) + "_split_batch_pages_each_file_active", "0");
  job.qmk_check_user_options(user);
  EXPECT_EQ(job.separation.manual, 0);
  EXPECT_EQ(job.separation.patch_code_1, 1);
  EXPECT_EQ(job.separation.each_file, 0);
  EXPECT_EQ(job.separation.barcode, 0);
}

TEST_P(IntakeTest, TheBatchCounterCountsPerJobAndNamesTheCoresBatches) {
  C_Varnex_Job job(*client_, 0);
  ASSERT_TRUE(job.Load(kJob));
  EXPECT_EQ(job.get_batch_current(), 1);
  EXPECT_EQ(job.BatchName_Inc(), 2);
  // Another client sees and continues the same counter.
  auto other = NewBatchClient();
  C_Varnex_Job same(*other, 0);
  ASSERT_TRUE(same.Load(kJob));
  EXPECT_EQ(same.BatchName_Inc(), 3);
  EXPECT_EQ(job.get_batch_current(), 3);
  EXPECT_TRUE(std::regex_match(job.Current_BatchName(), std::regex("[0-9]{8}_000003")));

  // A batch made on the job and marked edited is created under that name at its save; a
  // second one before the counter moves gets "_2".
  std::string names[2];
  for (std::string& name : names) {
    C_Varnex_Batch batch(*client_, 0, &job);
    batch.SetEdited();
    batch.SetOrigin(2001);
    ASSERT_TRUE(batch.Save("increation")) << batch.GetLastErrorText();
    EXPECT_EQ(batch.GetOrigin(), 2001);
    ASSERT_TRUE(batch.db_sync_batch());
    name = batch.GetBatchName();
  }
  EXPECT_EQ(names[0], job.Current_BatchName());
  EXPECT_EQ(names[1], job.Current_BatchName() + "_2");
}

TEST_P(IntakeTest, TheOwnerIsWrittenToTheBatchRow) {
  CreateBatch("Owned", 1, 1);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Owned", 1, 0, ""));
  const std::string owner = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
  EXPECT_EQ(qmk_batch::set_batch_owner(*client_, owner, batch.GetGuid()), 1);
  EXPECT_EQ(Column("SELECT id_owner AS v FROM qmv_batches_status WHERE id_batch = :id", batch.GetGuid()), owner);
  EXPECT_EQ(qmk_batch::set_batch_owner(*client_, owner, "00000000-0000-0000-0000-000000000000"), 0);
}

TEST_P(IntakeTest, ParseVarnStringReplacesTheCoresVariablesAndKeepsOtherText) {
  CreateBatch("Vars", 1, 1);
  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Vars", 1, 0, ""));
  varn_item* document = batch.GetFS().get_item(0);
  document->set_FieldValue("Codigo", "AB12", 0);
  qmv_user admin(*client_);
  ASSERT_TRUE(admin.load_user("", "admin", ""));
  client_->set_current_user_id(admin.id());
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"%batch_name%-%job_name%", "Vars-Facturas"},
      {"%field:Codigo%/%varnex_user%", "AB12/admin"},
      {"100% of %unknown% 50%", "100% of %unknown% 50%"},
      {"%%batch_name%", "%Vars"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(client_->ParseVarnString(c.text, &batch, document), c.expected) << c.text;
  EXPECT_TRUE(
      std::regex_match(client_->ParseVarnString("%date%_%time%", nullptr, nullptr), std::regex("[0-9]{8}_[0-9]{6}")));
  EXPECT_EQ(client_->ParseVarnString("%batch_name%", nullptr, nullptr), "%batch_name%");
}

// A hot-folder import through the files module of the build, registered in this test's
// machine settings: every accepted file its own document, a file that cannot be read archived
// as "ERR_" with the import error set, each file archived only after the save, and a record
// per file in the task log.
TEST_P(IntakeTest, InputStartImportsThroughTheModuleAndArchivesEachFileAfterTheSave) {
  ASSERT_NO_FATAL_FAILURE(RegisterFilesModule());
  const std::filesystem::path watched = folder_ / "watched";
  std::filesystem::create_directories(watched / "Lote 1");
  std::filesystem::copy_file(MakePageImage("a.png", "A"), watched / "Lote 1" / "a.png");
  std::filesystem::copy_file(MakeMultipage("b.tif", 2), watched / "Lote 1" / "b.tif");
  ASSERT_TRUE(WriteTestPdf((watched / "Lote 1" / "c.pdf").string(), 2, true));
  std::ofstream(watched / "Lote 1" / "d.jpg") << "not a picture";
  std::ofstream(watched / "Lote 1" / "e.docx") << "not taken";
  const std::string log = (folder_ / "task.txt").string();

  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Hot", 0, 0, "increation")) << batch.GetLastErrorText();
  batch.SetTaskLog(log, &WriteTaskLogLine);
  const std::string parameters = "folder=" + watched.string() +
                                 "#pdf_res=100#directory=" + (watched / "Lote 1").string() +
                                 "#hotfoldermode=true#batchCreationMode=2";
  ASSERT_EQ(batch.InputStart(10001, parameters, 1), 1);
  EXPECT_EQ(batch.GetImportErrorText(), "File cannot be imported: " + (watched / "Lote 1" / "d.jpg").string() +
                                            " (image 'd.jpg': the file is not a JPEG, PNG, TIFF or BMP image)");
  EXPECT_FALSE(batch.IsMarkedForDeletion());
  ASSERT_EQ(batch.GetFS().get_item_count(), 3);
  EXPECT_EQ(batch.GetFS().get_item(0)->get_item_count(), 1);
  EXPECT_EQ(batch.GetFS().get_item(1)->get_item_count(), 2);
  EXPECT_EQ(batch.GetFS().get_item(2)->get_item_count(), 2);
  std::multiset<std::string> archived;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_ / "watched_Imported"))
    if (entry.is_regular_file()) archived.insert(entry.path().filename().string().substr(20));
  EXPECT_EQ(archived, (std::multiset<std::string>{"OK_a.png", "OK_b.tif", "OK_c.pdf", "ERR_d.jpg"}));
  EXPECT_TRUE(std::filesystem::exists(watched / "Lote 1" / "e.docx"));
  // What the batch saved before each move is on disk: a fresh load sees the three documents.
  C_Varnex_Batch reread(*client_, 0, nullptr);
  ASSERT_TRUE(reread.Load(kJob, "Hot", 1, 0, ""));
  EXPECT_EQ(reread.GetFS().get_item_count(), 3);
  std::ifstream in(log);
  std::string line;
  int records = 0, errors = 0;
  while (std::getline(in, line)) {
    ++records;
    if (line.find("#ERROR#AddFileToBatch:Hot#") != std::string::npos) ++errors;
  }
  EXPECT_EQ(records, 4);
  EXPECT_EQ(errors, 1);

  // Nothing pending leaves the batch empty and marked for deletion; a module that is not
  // built here is an import error.
  C_Varnex_Batch empty(*client_, 0, nullptr);
  ASSERT_TRUE(empty.Load(kJob, "Empty", 0, 0, "increation"));
  ASSERT_EQ(empty.InputStart(10005, "folder=" + watched.string(), 1), 1);
  EXPECT_TRUE(empty.IsMarkedForDeletion());
  EXPECT_FALSE(empty.HasImportError());
  EXPECT_EQ(empty.InputStart(10002, "folder=" + watched.string(), 1), 0);
  EXPECT_EQ(empty.GetImportErrorText(),
            "The input module 10002 cannot be created: ProgID Varn_basictwain.VarnBSTwain.1 is not registered");
}

// The files of a hot folder are read on every active core at once, and the batch holds what
// taking one file after the other gives: a document per file in the files' order whichever
// file was read first (a large multipage file comes first), the pages in their frames'
// order, a single page kept byte for byte as it came and a frame of a multipage file as it
// decodes; the refused file is archived as an error, and no staged file is left behind.
TEST_P(IntakeTest, AFolderReadOnEveryCoreGivesThePagesInTheFilesOrder) {
  ASSERT_NO_FATAL_FAILURE(RegisterFilesModule());
  const std::filesystem::path watched = folder_ / "watched", lote = watched / "Lote 1";
  std::filesystem::create_directories(lote);
  std::vector<cv::Mat> large;
  for (int frame = 0; frame < 4; ++frame) {
    large.emplace_back(3508, 2480, CV_8UC1, cv::Scalar(255));
    cv::putText(large.back(), std::to_string(frame), cv::Point(800, 1800), cv::FONT_HERSHEY_SIMPLEX, 30, cv::Scalar(0),
                40);
  }
  ASSERT_TRUE(cv::imwritemulti((lote / "f00.tif").string(), large));
  for (int i = 1; i < 24; ++i) {
    const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i);
    if (i == 5)
      std::ofstream(lote / (name + ".jpg")) << "not a picture";
    else if (i % 4 == 0)
      std::filesystem::copy_file(MakeMultipage(name + ".tif", i % 3 + 2), lote / (name + ".tif"));
    else
      std::filesystem::copy_file(MakePageImage(name + ".png", name, 400 + 10 * i, 300), lote / (name + ".png"));
  }
  // What each file holds, read before the import archives it.
  struct Source {
    std::string path, bytes;
    std::vector<cv::Mat> frames;
  };
  std::vector<Source> sources;
  for (const auto& entry : std::filesystem::directory_iterator(lote)) {
    if (entry.path().extension() == ".jpg") continue;
    Source source{entry.path().string(), ReadWholeFile(entry.path()), {}};
    ASSERT_TRUE(cv::imreadmulti(source.path, source.frames, cv::IMREAD_COLOR));
    sources.push_back(std::move(source));
  }
  std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) { return a.path < b.path; });

  C_Varnex_Batch batch(*client_, 0, nullptr);
  ASSERT_TRUE(batch.Load(kJob, "Hot", 0, 0, "increation")) << batch.GetLastErrorText();
  const std::string parameters =
      "folder=" + watched.string() + "#directory=" + lote.string() + "#hotfoldermode=true#batchCreationMode=2";
  ASSERT_EQ(batch.InputStart(10001, parameters, 1), 1);
  EXPECT_EQ(batch.GetImportErrorText(), "File cannot be imported: " + (lote / "f05.jpg").string() +
                                            " (image 'f05.jpg': the file is not a JPEG, PNG, TIFF or BMP image)");
  ASSERT_EQ(batch.GetFS().get_item_count(), static_cast<int>(sources.size()));
  for (size_t d = 0; d < sources.size(); ++d) {
    const Source& source = sources[d];
    SCOPED_TRACE(source.path);
    varn_item* document = batch.GetFS().get_item(static_cast<int>(d));
    EXPECT_EQ(document->get_FieldValue("SrcFile"), source.path);
    ASSERT_EQ(document->get_item_count(), static_cast<int>(source.frames.size()));
    for (int p = 0; p < document->get_item_count(); ++p) {
      const std::string kept = document->get_item(p)->get_ImageFile();
      if (source.frames.size() == 1) {
        EXPECT_TRUE(ReadWholeFile(kept) == source.bytes) << "copied as it came";
        continue;
      }
      const cv::Mat image = LoadPageImage(kept);
      ASSERT_EQ(image.size(), source.frames[static_cast<size_t>(p)].size());
      EXPECT_EQ(cv::norm(image, source.frames[static_cast<size_t>(p)], cv::NORM_INF), 0) << "frame " << p;
    }
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(batch.GetFolder()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace

CORE_INSTANTIATE_ENGINES(IntakeTest);
