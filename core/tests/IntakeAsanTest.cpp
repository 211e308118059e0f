// The intake's decoding of outside files, built with AddressSanitizer (core_intake_asan_tests):
// every buffer a decoder's output is copied into is checked byte for byte, for the PDF images
// of each colour space and depth, TIFF strips of each compression, OpenCV's images and the
// hostile files that must be refused before a buffer is made for them.
#include "IntakeFixtures.h"

#include "batch/PdfChecks.h"
#include "batch/PdfImageDecode.h"
#include "files/IntakeLimits.h"
#include "files/ZipUnpack.h"
#include "image/PageFileCheck.h"
#include "image/PageImage.h"

#include <tests/support/TempFolder.h>

#include <gtest/gtest.h>

#include <tiffio.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace intake_fixtures;

namespace {

// Takes a file through the intake's order: open, check the page, then decode. Opening and checking
// may throw IntakeRefused; an empty result means that the image is left to rendering.
std::optional<poppler::image> DecodeOnlyImage(const std::string& path) {
  CheckedPdf pdf = OpenCheckedPdf(path, std::filesystem::path(path).filename().string());
  CheckPdfPage(pdf, 0, 100);
  // Takes the first image found on the first page. The page must have one, since begin() of an
  // empty collection can't be dereferenced.
  return DecodePdfImage(pdf.pages[0].getImages().begin()->second, pdf.name);
}

// Steps down by bytes_per_row(), because rows may be padded beyond width times bytes per pixel.
// The caller keeps x and y inside the image.
const unsigned char* Pixel(const poppler::image& image, int x, int y, int bytes_per_pixel) {
  return reinterpret_cast<const unsigned char*>(image.const_data()) + y * image.bytes_per_row() + x * bytes_per_pixel;
}

}  // namespace

TEST(IntakeUnderAsan, PdfImagesOfEveryColourSpaceAreDecodedWithinTheirRows) {
  TempFolder folder;
  struct Case {
    std::string name;
    // The odd widths matter: a bilevel row of 1001 pixels takes 126 bytes with 7 bits unused, so a
    // copy that reckons in whole pixels or whole bytes goes wrong at the end of the row.
    PdfImage image;
    bool decoded;  // else left to rendering
  } cases[] = {
      {"rgb.pdf", RgbStripImage(), true},
      {"gray.pdf", GrayImage(601, 203), true},
      {"bilevel.pdf", BilevelImage(1001, 300), true},
      {"cmyk.pdf", CmykImage(300, 200), false},
      {"indexed.pdf", IndexedImage(400, 100), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / c.name).string();
    // The page is measured in points, 72 to the inch, so a factor of 0.72 puts the image at 100
    // pixels per inch: 300 pixels become 216 points, or 3 inches.
    ASSERT_TRUE(WriteImagePdf(path, c.image, c.image.width * 0.72, c.image.height * 0.72));
    const std::optional<poppler::image> image = DecodeOnlyImage(path);
    // CMYK and indexed images must come back empty without an exception, since leaving them to
    // rendering is not a refusal.
    ASSERT_EQ(image.has_value(), c.decoded);
    if (!image) continue;
    EXPECT_EQ(image->width(), c.image.width);
    EXPECT_EQ(image->height(), c.image.height);
    // poppler reads every row back as it saves the page.
    EXPECT_TRUE(image->save((folder / (c.name + ".png")).string(), "png", 100));
  }
  // The loop has already written rgb.pdf. Its strip is red at the left end and blue at the right,
  // so swapped channels would show at once. An error in the row length would have added up over
  // the 99 rows above the one read here.
  const std::optional<poppler::image> strip = DecodeOnlyImage((folder / "rgb.pdf").string());
  const unsigned char* left = Pixel(*strip, 0, 99, 3);
  const unsigned char* right = Pixel(*strip, 1999, 99, 3);
  EXPECT_EQ(std::vector<int>(left, left + 3), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(std::vector<int>(right, right + 3), (std::vector<int>{0, 0, 255}));
}

TEST(IntakeUnderAsan, ScansOfEachKindAreDecodedWithinTheirBuffers) {
  TempFolder folder;
  const std::string g4 = (folder / "g4.tif").string(), lzw = (folder / "lzw.tif").string(),
                    jpeg_tiff = (folder / "jpeg.tif").string(), cmyk = (folder / "cmyk.jpg").string(),
                    deep = (folder / "deep.png").string(), bmp = (folder / "page.bmp").string();
  // The TIFFs have two frames each, so decoding must also find a frame other than the first.
  ASSERT_TRUE(WriteMultipageTiff(g4, NumberedFrames(2, 1001, 1403, false), COMPRESSION_CCITTFAX4, 200));
  ASSERT_TRUE(WriteMultipageTiff(lzw, NumberedFrames(2, 803, 601, false), COMPRESSION_LZW, 100));
  ASSERT_TRUE(WriteMultipageTiff(jpeg_tiff, NumberedFrames(2, 641, 479, true), COMPRESSION_JPEG, 150));
  ASSERT_TRUE(WriteJpeg(cmyk, NumberedFrames(1, 401, 299, true)[0], 150, true));
  // cv::Mat takes rows before columns: 401 high and 503 wide, the reverse of the order in the
  // table below. Its 16-bit channels must be brought down to 8.
  ASSERT_TRUE(cv::imwrite(deep, cv::Mat(401, 503, CV_16UC3, cv::Scalar(60000, 30000, 1000))));
  ASSERT_TRUE(cv::imwrite(bmp, NumberedFrames(1, 321, 241, true)[0]));
  struct Case {
    std::string path;
    int frames, width, height;
  } cases[] = {{g4, 2, 1001, 1403}, {lzw, 2, 803, 601},  {jpeg_tiff, 2, 641, 479},
               {cmyk, 1, 401, 299}, {deep, 1, 503, 401}, {bmp, 1, 321, 241}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The check returns the number of frames, which limits the loop below, so a wrong count ends
    // the test here.
    ASSERT_EQ(CheckPageImageFile(c.path, "scan"), c.frames);
    for (int frame = 0; frame < c.frames; ++frame) {
      const cv::Mat image = DecodePageImage(c.path, frame, "scan");
      EXPECT_EQ(image.size(), cv::Size(c.width, c.height));
      // Whatever the file held, fax bits, grey, CMYK or 16-bit colour, later steps get three
      // channels of 8 bits.
      EXPECT_EQ(image.type(), CV_8UC3);
    }
  }
  // A TIFF cut short gives what its strips hold, or a refusal; never a read past them.
  ASSERT_TRUE(WriteTruncatedCopy(lzw, (folder / "cut.tif").string(), 0.3));
  // Both outcomes are accepted: an image of the full width of 803, or an IntakeRefused whose text
  // begins with the file's name. Any other exception fails the test.
  try {
    EXPECT_EQ(DecodePageImage((folder / "cut.tif").string(), 0, "cut.tif").cols, 803);
  } catch (const IntakeRefused& refused) {
    EXPECT_EQ(std::string(refused.what()).rfind("image 'cut.tif': ", 0), 0u) << refused.what();
  }
}

TEST(IntakeUnderAsan, HostileFilesAreRefusedBeforeABufferIsMadeForThem) {
  TempFolder folder;
  const std::string tiff = (folder / "huge.tif").string();
  // The declared size is 1,600,000,000 pixels, about 4.8 GB at three bytes each, so it has to be
  // refused from the header alone.
  ASSERT_TRUE(WriteDeclaredTiff(tiff, 40000, 40000));
  EXPECT_THROW(CheckPageImageFile(tiff, "huge.tif"), IntakeRefused);
  EXPECT_THROW(DecodePageImage(tiff, 0, "huge.tif"), IntakeRefused);
  // For the same file this loader throws nothing and returns an empty image, so its callers have
  // to test for empty().
  EXPECT_TRUE(LoadPageImage(tiff).empty());

  // A stream that inflates to 64 MiB behind a 100 × 100 image stops at 10,000 bytes.
  const std::string bomb = (folder / "bomb.pdf").string();
  ASSERT_TRUE(WriteImagePdf(bomb, InflatingImage(100, 100, "/DeviceGray", 64u << 20), 72, 72));
  // The stream doesn't fit the declared size, but that is no refusal here: the image comes back
  // empty, as one left to rendering does.
  EXPECT_FALSE(DecodeOnlyImage(bomb).has_value());

  const std::string giant = (folder / "giant.pdf").string(), jpx = (folder / "jpx.pdf").string();
  // Declares 140,000,000 pixels, or 420,000,000 bytes in RGB, while its stream inflates to just 1
  // MiB. The declared size is what must be judged, not the data present.
  ASSERT_TRUE(WriteImagePdf(giant, InflatingImage(10000, 14000, "/DeviceRGB", 1 << 20), 720, 1008));
  ASSERT_TRUE(WriteImagePdf(jpx, JpxImage(40000, 40000), 72, 72));
  for (const std::string& path : {giant, jpx}) {
    // Opening must succeed for both files, as the size of an image is only judged once its page is
    // checked.
    CheckedPdf pdf = OpenCheckedPdf(path, "x.pdf");
    EXPECT_THROW(CheckPdfPage(pdf, 0, 100), IntakeRefused) << path;
  }
  EXPECT_THROW(DecodeOnlyImage(giant), IntakeRefused);

  const std::string whole = (folder / "whole.pdf").string(), half = (folder / "half.pdf").string();
  ASSERT_TRUE(WriteManyPagePdf(whole, 20));
  // A PDF's cross-reference data normally stands at its end, so the first half lacks it. Such a
  // file is refused on opening, not accepted with whatever pages could be rebuilt.
  ASSERT_TRUE(WriteTruncatedCopy(whole, half, 0.5));
  EXPECT_THROW(OpenCheckedPdf(half, "half.pdf"), IntakeRefused);
  // The name says PDF and the content does not, so the content decides. The unnamed stream closes
  // at the end of the statement, which puts the bytes on disk before the file is opened.
  std::ofstream(folder / "named.pdf", std::ios::binary) << "\xFF\xD8\xFF\xE0 not a PDF";
  EXPECT_THROW(OpenCheckedPdf((folder / "named.pdf").string(), "named.pdf"), IntakeRefused);

  const std::string zip = (folder / "bomb.zip").string();
  ASSERT_TRUE(WriteZipOfZeros(zip, "zeros.bin", 64u << 20));
  // The target folder exists, so a missing folder can't be the reason for the failure below.
  std::filesystem::create_directories(folder / "out");
  std::string error;
  EXPECT_FALSE(UnpackZip(zip, (folder / "out").string(), nullptr, error));
  // A refused archive must not leave a partly written file behind either.
  EXPECT_FALSE(std::filesystem::exists(folder / "out/zeros.bin")) << error;
}
