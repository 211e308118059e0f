// What the intake takes and what it refuses: ordinary scans of every kind the system reads
// become their pages at their size and resolution; hostile files (sizes that would need
// gigabytes, streams that inflate without end, names that lie about the content, damaged
// and locked PDFs, zip bombs) are refused with a reason naming the file, before anything is
// allocated for them, and leave nothing in the batch.
#include "BatchTestSupport.h"
#include "IntakeFixtures.h"

#include <core/batch/ImportSpec.h>
#include <core/batch/PdfIntake.h>
#include <core/files/AtomicFile.h>
#include <core/files/IntakeLimits.h>
#include <core/files/ZipUnpack.h>
#include <core/image/PageImage.h>

#include <tests/support/TestPdfs.h>

#include <opencv2/imgcodecs.hpp>

#include <tiffio.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

using namespace intake_fixtures;

namespace {

// The limits of one test, and the defaults again after it.
class ScopedLimits {
 public:
  explicit ScopedLimits(const IntakeLimits& limits) { IntakeLimits::Use(limits); }
  ~ScopedLimits() { IntakeLimits::Use(IntakeLimits{}); }
};

enum class Route { Image, PdfExtract, PdfConvert };

class HostileFilesTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::filesystem::create_directories(folder_ / "in");
    batch_ = std::make_unique<C_Varnex_Batch>(*client_, 0, nullptr);
    ASSERT_TRUE(batch_->Load(kJob, "Intake", 0, 0, "increation")) << batch_->GetLastErrorText();
  }
  void TearDown() override {
    batch_.reset();
    BatchTest::TearDown();
  }

  std::string In(const std::string& name) const { return (folder_ / "in" / name).string(); }

  // The pages the file added (0 when refused) and, for a refusal, the reason.
  int Take(const std::string& path, Route route, int resolution = 100) {
    const int before = batch_->GetFS().page_count();
    PdfIntakeOptions options;
    options.source_name = path;
    options.resolution = resolution;
    int result = 0;
    if (route == Route::Image)
      result = batch_->AddElementToJob(0, path, ImportSpec::Item("SrcDoc", path));
    else if (route == Route::PdfExtract)
      result = varn_AddPdfExtractImagesDrop(*batch_, path, options);
    else
      result = varn_AddPdfConvertToImageO2Sol(*batch_, path, options);
    const int added = batch_->GetFS().page_count() - before;
    if (route == Route::Image) EXPECT_EQ(result, added == 0 ? -2 : added);
    if (route != Route::Image) EXPECT_EQ(result, added > 0 ? 1 : 0);
    return added;
  }
  varn_item* LastPage() { return batch_->LastAddedPage(); }

  std::unique_ptr<C_Varnex_Batch> batch_;
};

// Scans as scanners and mail programs write them: each gives its pages at its own size and
// resolution.
TEST_P(HostileFilesTest, EachKindOfScanGivesItsPagesAtItsSize) {
  ASSERT_TRUE(WriteJpeg(In("a4.jpg"), A4Page600Dpi(), 600));
  ASSERT_GT(std::filesystem::file_size(In("a4.jpg")), 3u << 20);
  ASSERT_TRUE(WriteJpeg(In("cmyk.jpg"), NumberedFrames(1, 400, 300, true)[0], 150, true));
  ASSERT_TRUE(cv::imwrite(In("deep.png"), cv::Mat(400, 500, CV_16UC3, cv::Scalar(60000, 30000, 1000))));
  ASSERT_TRUE(cv::imwrite(In("page.bmp"), NumberedFrames(1, 320, 240, true)[0]));
  ASSERT_TRUE(WriteMultipageTiff(In("g4.tif"), NumberedFrames(3, 1700, 2200, false), COMPRESSION_CCITTFAX4, 200));
  ASSERT_TRUE(WriteMultipageTiff(In("lzw.tif"), NumberedFrames(2, 800, 600, false), COMPRESSION_LZW, 100));
  ASSERT_TRUE(WriteMultipageTiff(In("jpeg.tif"), NumberedFrames(2, 640, 480, true), COMPRESSION_JPEG, 150));
  // A TIFF named as a JPEG is read as the TIFF it is, and kept under its content's name.
  ASSERT_TRUE(WriteMultipageTiff(In("named.jpg"), NumberedFrames(1, 800, 600, false), COMPRESSION_LZW, 100));
  struct Case {
    std::string file;
    int pages, width, height, dpi;
  } cases[] = {
      {"a4.jpg", 1, 4961, 7016, 600}, {"cmyk.jpg", 1, 400, 300, 0},    {"deep.png", 1, 500, 400, 0},
      {"page.bmp", 1, 320, 240, 0},   {"g4.tif", 3, 1700, 2200, 200},  {"lzw.tif", 2, 800, 600, 100},
      {"jpeg.tif", 2, 640, 480, 150}, {"named.jpg", 1, 800, 600, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Take(In(c.file), Route::Image), c.pages) << batch_->GetLastIntakeError();
    ASSERT_NE(LastPage(), nullptr);
    EXPECT_EQ(LastPage()->get_FieldValue("ImageWidth"), std::to_string(c.width));
    EXPECT_EQ(LastPage()->get_FieldValue("ImageHeight"), std::to_string(c.height));
    const PageImageInfo info = ReadPageImageInfo(LastPage()->get_ImageFile());
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(std::lround(info.x_resolution), c.dpi);
    EXPECT_EQ(LoadPageImage(LastPage()->get_ImageFile()).cols, c.width);
  }
  EXPECT_TRUE(LastPage()->get_ImageFile().ends_with(".tif"));
}

// A page kept as its file came is taken from the file's headers, never decoded: its pages,
// sizes and resolutions are those the full decode of the file gives, a JPEG or PNG turned by
// its EXIF orientation included, and the kept file shows the same pixels; a frame of a
// multipage file is decoded into a file of its own. The pages of PDFs the same.
TEST_P(HostileFilesTest, PagesTakenFromTheirHeadersAreThoseOfTheirFullDecode) {
  const cv::Mat colour = NumberedFrames(1, 640, 400, true)[0];
  ASSERT_TRUE(WriteMultipageTiff(In("g4.tif"), NumberedFrames(1, 2480, 3508, false), COMPRESSION_CCITTFAX4, 300));
  ASSERT_TRUE(WriteMultipageTiff(In("three.tif"), NumberedFrames(3, 800, 600, false), COMPRESSION_LZW, 200));
  ASSERT_TRUE(WriteMultipageTiff(In("bare.tif"), NumberedFrames(1, 500, 700, false), COMPRESSION_LZW, 0));
  ASSERT_TRUE(WriteMultipageTiff(In("bare3.tif"), NumberedFrames(3, 300, 200, true), COMPRESSION_JPEG, 0));
  ASSERT_TRUE(WriteJpeg(In("photo.jpg"), colour, 150));
  ASSERT_TRUE(WriteJpeg(In("turned.jpg"), colour, 150, false, 90, ExifOrientationBlock(6)));
  ASSERT_TRUE(WriteJpeg(In("mirrored.jpg"), colour, 0, false, 90, ExifOrientationBlock(2)));
  ASSERT_TRUE(WritePng(In("page.png"), colour, 200));
  ASSERT_TRUE(WritePng(In("bare.png"), colour, 0));
  ASSERT_TRUE(WritePng(In("turned.png"), colour, 100, ExifOrientationBlock(8)));
  ASSERT_TRUE(cv::imwrite(In("page.bmp"), colour));
  struct Case {
    std::string file;
    int pages;
    int dpi;  // of every page; -1: the one the file's frame records
    Route route = Route::Image;
  } cases[] = {
      {"g4.tif", 1, -1},
      {"three.tif", 3, -1},
      {"bare.tif", 1, -1},
      {"bare3.tif", 3, -1},
      {"photo.jpg", 1, -1},
      {"turned.jpg", 1, -1},
      {"mirrored.jpg", 1, -1},
      {"page.png", 1, -1},
      {"bare.png", 1, -1},
      {"turned.png", 1, -1},
      {"page.bmp", 1, -1},
      {"text.pdf", 2, 100, Route::PdfConvert},
      {"gray.pdf", 1, 100, Route::PdfExtract},
  };
  ASSERT_TRUE(WriteTestPdf(In("text.pdf"), 2, true));
  ASSERT_TRUE(WriteImagePdf(In("gray.pdf"), GrayImage(601, 203), 601 * 72 / 100.0, 203 * 72 / 100.0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const int before = batch_->GetFS().page_count();
    ASSERT_EQ(Take(In(c.file), c.route), c.pages) << batch_->GetLastIntakeError();
    std::vector<varn_item*> pages;
    for (int d = 0; d < batch_->GetFS().get_item_count(); ++d)
      for (int p = 0; p < batch_->GetFS().get_item(d)->get_item_count(); ++p)
        pages.push_back(batch_->GetFS().get_item(d)->get_item(p));
    for (int frame = 0; frame < c.pages; ++frame) {
      SCOPED_TRACE(frame);
      const varn_item* page = pages[static_cast<size_t>(before + frame)];
      const cv::Mat kept = LoadPageImage(page->get_ImageFile());
      const cv::Mat decoded = c.route == Route::Image ? DecodePageImage(In(c.file), frame, c.file) : kept;
      ASSERT_FALSE(kept.empty());
      EXPECT_EQ(page->get_FieldValue("ImageWidth"), std::to_string(decoded.cols));
      EXPECT_EQ(page->get_FieldValue("ImageHeight"), std::to_string(decoded.rows));
      ASSERT_EQ(kept.size(), decoded.size());
      EXPECT_EQ(cv::norm(kept, decoded, cv::NORM_INF), 0) << "the kept file shows the page as the file did";
      const PageImageInfo recorded = ReadPageImageInfo(page->get_ImageFile());
      const double dpi = c.dpi >= 0 ? c.dpi : ReadPageImageInfo(In(c.file), frame).x_resolution;
      EXPECT_EQ(std::lround(recorded.x_resolution), std::lround(dpi));
      EXPECT_EQ(recorded.width, decoded.cols) << "the headers tell the size the decode gives";
      EXPECT_EQ(recorded.height, decoded.rows);
    }
  }
}

// Files that would need gigabytes, lie about their kind, or are of a kind the system does not
// read: refused with the reason, nothing added.
TEST_P(HostileFilesTest, AnImageOverTheLimitOrOfAnotherKindIsRefusedWithItsReason) {
  ASSERT_TRUE(WriteDeclaredTiff(In("huge.tif"), 40000, 40000));
  ASSERT_LT(std::filesystem::file_size(In("huge.tif")), 2200u);
  ASSERT_TRUE(WriteDeclaredTiff(In("square.tif"), 16000, 16000));
  ASSERT_TRUE(WriteDeclaredTiff(In("empty.tif"), 0, 100));
  ASSERT_TRUE(WriteTestPdf(In("scan.jpg"), 1, false));
  std::ofstream(In("note.gif"), std::ios::binary) << "GIF89a\x0a\x00\x0a\x00\x80\x00\x00";
  std::ofstream(In("map.ntf"), std::ios::binary) << "NITF02.10" << std::string(400, ' ');
  std::ofstream(In("broken.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n" << std::string(30, 'x');
  ASSERT_TRUE(WriteMultipageTiff(
      In("two.tif"), {cv::Mat(500, 500, CV_8UC1, cv::Scalar(255)), cv::Mat(1000, 1200, CV_8UC1, cv::Scalar(255))},
      COMPRESSION_LZW, 100));
  struct Case {
    std::string file;
    std::string reason;
    long long max_pixels = IntakeLimits{}.max_pixels;
    int frame = 0;  // the frame that cannot be read
  } cases[] = {
      {"huge.tif", "image 'huge.tif': 40000 × 40000 pixels is over the limit of 80,000,000"},
      {"square.tif", "image 'square.tif': 16000 × 16000 pixels is over the limit of 80,000,000"},
      {"empty.tif", "image 'empty.tif': the TIFF file cannot be read"},
      {"scan.jpg", "image 'scan.jpg': the file holds a PDF document, not an image"},
      {"note.gif", "image 'note.gif': GIF images are not read"},
      {"map.ntf", "image 'map.ntf': the file is not a JPEG, PNG, TIFF or BMP image"},
      {"broken.png", "image 'broken.png': its header cannot be read"},
      // The second page is over a lower limit: the first is not taken either.
      {"two.tif", "image 'two.tif': page 2: 1200 × 1000 pixels is over the limit of 1,000,000", 1000000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    IntakeLimits limits;
    limits.max_pixels = c.max_pixels;
    ScopedLimits scoped(limits);
    EXPECT_EQ(Take(In(c.file), Route::Image), 0);
    EXPECT_EQ(batch_->GetLastIntakeError(), c.reason);
    EXPECT_TRUE(LoadPageImage(In(c.file), c.frame).empty());
  }
  EXPECT_EQ(batch_->GetFS().get_item_count(), 0);
}

// The PDF image of each colour space and depth: the ones qpdf decodes are taken at their own
// size, pixel for pixel at poppler's own row stride (a 2000 × 100 DeviceRGB image once wrote
// four bytes a pixel into three-byte rows), the others are rendered at their resolution.
TEST_P(HostileFilesTest, PdfImagesOfEveryColourSpaceBecomeTheirPage) {
  ASSERT_TRUE(WriteImagePdf(In("rgb.pdf"), RgbStripImage(), 720, 36));
  ASSERT_TRUE(WriteImagePdf(In("gray.pdf"), GrayImage(601, 203), 601 * 72 / 100.0, 203 * 72 / 100.0));
  ASSERT_TRUE(WriteImagePdf(In("bilevel.pdf"), BilevelImage(1001, 300), 1001 * 72 / 200.0, 300 * 72 / 200.0));
  ASSERT_TRUE(WriteImagePdf(In("cmyk.pdf"), CmykImage(300, 200), 300 * 72 / 100.0, 200 * 72 / 100.0));
  ASSERT_TRUE(WriteImagePdf(In("indexed.pdf"), IndexedImage(400, 100), 400 * 72 / 100.0, 100 * 72 / 100.0));
  struct Case {
    std::string file;
    int width, height, dpi;
  } cases[] = {
      {"rgb.pdf", 2000, 100, 200}, {"gray.pdf", 601, 203, 100},    {"bilevel.pdf", 1001, 300, 200},
      {"cmyk.pdf", 300, 200, 100}, {"indexed.pdf", 400, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Take(In(c.file), Route::PdfExtract), 1) << batch_->GetLastIntakeError();
    ASSERT_NE(LastPage(), nullptr);
    const cv::Mat page = LoadPageImage(LastPage()->get_ImageFile());
    EXPECT_EQ(page.cols, c.width);
    EXPECT_EQ(page.rows, c.height);
    EXPECT_EQ(std::lround(ReadPageImageInfo(LastPage()->get_ImageFile()).x_resolution), c.dpi);
    if (c.file == "rgb.pdf" || c.file == "indexed.pdf") {
      // Red on the left, blue on the right, as the PDF paints them (BGR here).
      const cv::Vec3b left = page.at<cv::Vec3b>(c.height / 2, 10),
                      right = page.at<cv::Vec3b>(c.height / 2, c.width - 10);
      EXPECT_GT(left[2], 200);
      EXPECT_LT(left[0], 50);
      EXPECT_GT(right[0], 200);
      EXPECT_LT(right[2], 50);
    }
  }
}

// PDFs that are damaged, locked, lie about their kind, or would need gigabytes.
TEST_P(HostileFilesTest, APdfThatCannotBeTakenIsRefusedWithItsReasonAndAddsNothing) {
  ASSERT_TRUE(WriteTestPdf(In("good.pdf"), 3, true));
  ASSERT_TRUE(WriteEncryptedPdf(In("good.pdf"), In("locked.pdf"), "secret", "owner"));
  ASSERT_TRUE(WriteJpeg(In("photo.pdf"), NumberedFrames(1, 200, 100, true)[0], 100));
  std::ofstream(In("empty.pdf"), std::ios::binary) << "%PDF-1.4\n%%EOF\n";
  ASSERT_TRUE(WriteEmptyPagePdf(In("poster.pdf"), 14400, 14400));
  ASSERT_TRUE(WriteImagePdf(In("giant.pdf"), InflatingImage(10000, 14000, "/DeviceRGB", 1 << 20), 720, 1008));
  ASSERT_TRUE(WriteImagePdf(In("jpx.pdf"), JpxImage(40000, 40000), 72, 72));
  // The check of a scanned PDF opens the file the same way: -1 for one it cannot read.
  struct Case {
    std::string file;
    Route route;
    std::string reason;
    int type;
  } cases[] = {
      {"locked.pdf", Route::PdfConvert, "PDF 'locked.pdf': it is locked with a password", -1},
      {"photo.pdf", Route::PdfExtract, "PDF 'photo.pdf': the file is not a PDF document", -1},
      {"empty.pdf", Route::PdfConvert, "PDF 'empty.pdf': the PDF file cannot be read", -1},
      {"poster.pdf", Route::PdfConvert,
       "PDF 'poster.pdf': page 1 at 100 dpi: 20000 × 20000 pixels is over the limit of 80,000,000", 0},
      {"giant.pdf", Route::PdfExtract,
       "PDF 'giant.pdf': page 1: an image of 10000 × 14000 pixels is over the limit of 80,000,000", 1},
      {"giant.pdf", Route::PdfConvert,
       "PDF 'giant.pdf': page 1: an image of 10000 × 14000 pixels is over the limit of 80,000,000", 1},
      {"jpx.pdf", Route::PdfConvert,
       "PDF 'jpx.pdf': page 1: a JPEG 2000 image of 40000 × 40000 pixels is over the limit of 80,000,000", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Take(In(c.file), c.route), 0);
    EXPECT_EQ(batch_->GetLastIntakeError(), c.reason);
    EXPECT_EQ(varn_PdfCheckType(*client_, In(c.file)), c.type);
  }
  EXPECT_EQ(batch_->GetFS().page_count(), 0);
  // Encrypted for its owner only, it opens without a password and is taken.
  ASSERT_TRUE(WriteEncryptedPdf(In("good.pdf"), In("owned.pdf"), "", "owner"));
  EXPECT_EQ(Take(In("owned.pdf"), Route::PdfConvert), 3) << batch_->GetLastIntakeError();
}

// A PDF cut short (its cross-reference table and trailer lost) is refused; one damaged in
// the middle is read as far as its readers find pages, and never crashes them.
TEST_P(HostileFilesTest, ADamagedPdfIsRefusedOrReadAsFarAsItGoes) {
  ASSERT_TRUE(WriteManyPagePdf(In("whole.pdf"), 20));
  ASSERT_TRUE(WriteTruncatedCopy(In("whole.pdf"), In("half.pdf"), 0.5));
  EXPECT_EQ(Take(In("half.pdf"), Route::PdfConvert, 20), 0);
  EXPECT_EQ(batch_->GetLastIntakeError(), "PDF 'half.pdf': the PDF file cannot be read");
  std::string bytes = ReadWholeFile(In("whole.pdf"));
  for (size_t at = bytes.size() / 3; at < bytes.size() / 2; ++at) bytes[at] = ' ';
  std::ofstream(In("holed.pdf"), std::ios::binary) << bytes;
  const int holed = Take(In("holed.pdf"), Route::PdfConvert, 20);
  EXPECT_TRUE(holed >= 1 || batch_->GetLastIntakeError().rfind("PDF 'holed.pdf': ", 0) == 0)
      << batch_->GetLastIntakeError();
  EXPECT_LE(holed, 20);
}

// 300 pages become 300 pages; over the page limit, nothing is rendered; a stop half way
// takes back what was added.
TEST_P(HostileFilesTest, PagesUpToThePageLimitAreTakenAndAStopTakesThemBack) {
  ASSERT_TRUE(WriteManyPagePdf(In("long.pdf"), 300));
  {
    IntakeLimits limits;
    limits.max_pages = 299;
    ScopedLimits scoped(limits);
    EXPECT_EQ(Take(In("long.pdf"), Route::PdfConvert, 10), 0);
    EXPECT_EQ(batch_->GetLastIntakeError(), "PDF 'long.pdf': 300 pages is over the limit of 299");
  }
  EXPECT_EQ(Take(In("long.pdf"), Route::PdfConvert, 10), 300) << batch_->GetLastIntakeError();
  EXPECT_EQ(batch_->LastAddedPage()->get_FieldValue("ImageWidth"), "20");

  batch_->StartNewDoc();
  PdfIntakeOptions options;
  options.resolution = 10;
  int asked = 0;
  options.cancel = [&asked] { return ++asked > 5; };
  std::vector<std::pair<int, int>> told;
  options.progress = [&told](int done, int total) { told.emplace_back(done, total); };
  EXPECT_EQ(varn_AddPdfConvertToImageO2Sol(*batch_, In("long.pdf"), options), 0);
  EXPECT_EQ(batch_->GetLastIntakeError(), "PDF 'long.pdf': the import was stopped after 5 of 300 pages");
  const std::vector<std::pair<int, int>> each_page = {{0, 300}, {1, 300}, {2, 300}, {3, 300}, {4, 300}, {5, 300}};
  EXPECT_EQ(told, each_page) << "told before each page, the stopped one included";
  EXPECT_EQ(batch_->GetFS().page_count(), 300);
}

// An image stream that inflates far past its image is stopped at the image's size: the page
// is rendered from what it needs, and the process never holds the stream.
TEST_P(HostileFilesTest, AStreamThatInflatesPastItsImageNeverGrowsABuffer) {
  constexpr std::size_t kInflated = 400u << 20;
  ASSERT_TRUE(WriteImagePdf(In("bomb.pdf"), InflatingImage(1000, 1000, "/DeviceGray", kInflated), 360, 360));
  ASSERT_LT(std::filesystem::file_size(In("bomb.pdf")), 1u << 20);
  EXPECT_EQ(Take(In("bomb.pdf"), Route::PdfExtract), 1) << batch_->GetLastIntakeError();
  EXPECT_EQ(LastPage()->get_FieldValue("ImageWidth"), "1000");
  EXPECT_LT(PeakMemoryBytes(), static_cast<long long>(kInflated / 2));
}

// Zip archives unpack within their limits, and never outside their folder.
TEST(ZipIntake, AnArchiveUnpacksWithinItsLimitsAndItsFolder) {
  TempFolder folder;
  const std::filesystem::path in = folder / "in";
  std::filesystem::create_directories(in / "outside");
  ASSERT_TRUE(WriteZipOfZeros((folder / "bomb.zip").string(), "zeros.tif", 300u << 20));
  ASSERT_LT(std::filesystem::file_size(folder / "bomb.zip"), 400u * 1024);
  ASSERT_TRUE(WriteZip((folder / "good.zip").string(), {{"Caja/uno.txt", "first"}, {"Caja/dos.txt", "second"}}));
  ASSERT_TRUE(WriteZip((folder / "link.zip").string(), {{"a.txt", "a"}}, "/etc/passwd"));
  ASSERT_TRUE(WriteZip((folder / "slip.zip").string(), {{"../fuera.txt", "escape"}}));
  ASSERT_TRUE(WriteZip((folder / "many.zip").string(), {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}}));
  // A link put into the folder beforehand is not followed.
  std::filesystem::create_directory_symlink(in / "outside", in / "Caja2");
  ASSERT_TRUE(WriteZip((folder / "through.zip").string(), {{"Caja2/x.txt", "through a link"}}));
  std::ofstream(folder / "text.zip") << "not an archive";
  struct Case {
    std::string archive;
    bool unpacked;
    std::string error;
    int max_entries = IntakeLimits{}.zip_max_entries;
  } cases[] = {
      {"good.zip", true, ""},
      {"bomb.zip", false,
       "zeros.tif: the archive unpacks to more than " +
           GroupedNumber(
               IntakeLimits{}.ZipAllowance(static_cast<long long>(std::filesystem::file_size(folder / "bomb.zip")))) +
           " bytes, the limit for it"},
      {"link.zip", false, "link: a link or special file is not unpacked"},
      {"slip.zip", false, "the entry name '../fuera.txt' leaves the folder"},
      {"many.zip", false, "the archive holds more than 2 entries, the limit", 2},
      {"through.zip", false, "Caja2/x.txt: the folder 'Caja2' cannot be entered (a link, or not a folder)"},
      {"text.zip", false, "not a zip archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    IntakeLimits limits;
    limits.zip_max_entries = c.max_entries;
    ScopedLimits scoped(limits);
    std::string error;
    std::vector<std::string> seen;
    EXPECT_EQ(UnpackZip((folder / c.archive).string(), in.string(),
                        [&](const std::string& name) { seen.push_back(name); }, error),
              c.unpacked);
    EXPECT_EQ(error, c.error);
  }
  EXPECT_EQ(ReadWholeFile(in / "Caja/dos.txt"), "second");
  EXPECT_FALSE(std::filesystem::exists(in / "zeros.tif"));  // the entry that passed the limit goes
  EXPECT_FALSE(std::filesystem::exists(in / "link"));
  EXPECT_TRUE(std::filesystem::exists(in / "a.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "fuera.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(in / "outside"));
  EXPECT_TRUE(std::filesystem::exists(in / "1.txt"));
  EXPECT_FALSE(std::filesystem::exists(in / "3.txt"));
}

}  // namespace

CORE_INSTANTIATE_ENGINES(HostileFilesTest);
