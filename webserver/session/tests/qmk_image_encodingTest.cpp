/*
 * Checks the path from a bitmap to a JPEG held in memory. GetEncoderClsid finds an encoder by MIME
 * type, CopyBitmapMagentaToWhite makes a BGRA copy with the magenta background turned white, and
 * BitmapToJpegResource delivers the encoded bytes and prints their size. The last of these is
 * judged by decoding its bytes again and by capturing standard output.
 */
#include "qmk_image_encoding.h"

#include <webui/WMemoryResource.h>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>

namespace {

// OpenCV keeps pixels as blue, green, red; magenta reads the same in either order.
const cv::Vec3b kMagenta(255, 0, 255);

TEST(GetEncoderClsid, FindsInstalledEncodersByExactMimeType) {
  struct Case {
    const char* mime;
    bool found;
    const char* extension;
  };
  const Case cases[] = {
      {"image/png", true, ".png"},
      {"image/jpeg", true, ".jpg"},
      {"image/x-unknown", false, ""},
      {"IMAGE/PNG", false, ""},
      {"", false, ""},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.mime);
    // The preset texts show whether a failed lookup writes to its output: mime_type must still be
    // "untouched" when -1 comes back.
    qmk_encoder_clsid clsid{"untouched", "untouched"};
    const int index = GetEncoderClsid(item.mime, clsid);
    if (!item.found) {
      EXPECT_EQ(index, -1);
      EXPECT_EQ(clsid.mime_type, "untouched");
      continue;
    }
    EXPECT_GE(index, 0);
    EXPECT_EQ(clsid.mime_type, item.mime);
    EXPECT_EQ(clsid.extension, item.extension);
  }
}

TEST(GetEncoderClsid, IndexesCountOnlyInstalledEncoders) {
  qmk_encoder_clsid jpeg, png;
  // Only the order is fixed, JPEG before PNG, not the positions themselves.
  const int jpeg_index = GetEncoderClsid("image/jpeg", jpeg);
  const int png_index = GetEncoderClsid("image/png", png);
  EXPECT_LT(jpeg_index, png_index);
  EXPECT_NE(png_index, jpeg_index);
}

TEST(CopyBitmapMagentaToWhite, OnlyPureMagentaTurnsWhiteInANewBgraImage) {
  // Two rows by three columns; at() takes the row first, so (1, 2) is the last pixel.
  cv::Mat source(2, 3, CV_8UC3, kMagenta);
  source.at<cv::Vec3b>(0, 1) = cv::Vec3b(254, 0, 255);  // almost magenta stays
  source.at<cv::Vec3b>(1, 2) = cv::Vec3b(10, 20, 30);
  const cv::Mat copy = CopyBitmapMagentaToWhite(source);
  ASSERT_EQ(copy.type(), CV_8UC4);
  ASSERT_EQ(copy.size(), source.size());
  EXPECT_EQ(copy.at<cv::Vec4b>(0, 0), cv::Vec4b(255, 255, 255, 255));
  EXPECT_EQ(copy.at<cv::Vec4b>(0, 1), cv::Vec4b(254, 0, 255, 255));
  EXPECT_EQ(copy.at<cv::Vec4b>(1, 2), cv::Vec4b(10, 20, 30, 255));
  EXPECT_EQ(source.at<cv::Vec3b>(0, 0), kMagenta) << "the source is left untouched";
}

TEST(CopyBitmapMagentaToWhite, MagentaWithAnyAlphaAndGreySourcesAreCopied) {
  // Alpha is 0 here: magenta is recognised by its three colours alone, and the white that replaces
  // it is opaque.
  cv::Mat bgra(1, 1, CV_8UC4, cv::Scalar(255, 0, 255, 0));
  EXPECT_EQ(CopyBitmapMagentaToWhite(bgra).at<cv::Vec4b>(0, 0), cv::Vec4b(255, 255, 255, 255));
  cv::Mat grey(1, 1, CV_8UC1, cv::Scalar(7));
  // The single grey value 7 is repeated in blue, green and red, and alpha becomes 255.
  EXPECT_EQ(CopyBitmapMagentaToWhite(grey).at<cv::Vec4b>(0, 0), cv::Vec4b(7, 7, 7, 255));
  EXPECT_TRUE(CopyBitmapMagentaToWhite(cv::Mat()).empty());
}

// The resource's JPEG and the line printed while making it.
struct Encoded {
  std::unique_ptr<webui::WMemoryResource> resource;
  std::string printed;
};

Encoded Encode(const cv::Mat& bitmap) {
  // The capture must start before the call and be ended by GetCapturedStdout, since a second
  // capture cannot start while one is running.
  testing::internal::CaptureStdout();
  Encoded encoded;
  encoded.resource = BitmapToJpegResource(bitmap);
  encoded.printed = testing::internal::GetCapturedStdout();
  return encoded;
}

std::string SizeLine(size_t bytes) {
  char line[96];
  // The division drops the remainder and the decimals are fixed text: 3000 bytes print as "2.0000
  // kb".
  std::snprintf(line, sizeof line, "------------>Writting image buffer (%zu.0000 kb)\n", bytes / 1024);
  return line;
}

TEST(BitmapToJpegResource, MagentaBackgroundOfASmallIconBecomesWhite) {
  cv::Mat icon(16, 16, CV_8UC3, kMagenta);
  // The black square covers pixels 5 to 10 both ways, so (8, 8) lies inside it and the corners
  // stay background.
  icon(cv::Rect(5, 5, 6, 6)).setTo(cv::Scalar(0, 0, 0));
  const Encoded encoded = Encode(icon);
  ASSERT_NE(encoded.resource, nullptr);
  EXPECT_EQ(encoded.resource->mimeType(), "image/jpeg");
  const auto bytes = encoded.resource->data();
  EXPECT_LT(bytes.size(), 1024u);
  EXPECT_EQ(encoded.printed, "------------>Writting image buffer (0.0000 kb)\n");

  const cv::Mat decoded = cv::imdecode(bytes, cv::IMREAD_COLOR);
  ASSERT_EQ(decoded.size(), icon.size());
  for (const auto& corner : {cv::Point(0, 0), cv::Point(15, 0), cv::Point(0, 15), cv::Point(15, 15)}) {
    const cv::Vec3b pixel = decoded.at<cv::Vec3b>(corner);
    // JPEG is lossy, so near white is enough; magenta left in place would fail on green, which is
    // 0 there.
    for (int channel = 0; channel < 3; ++channel) EXPECT_GT(pixel[channel], 235) << corner;
  }
  EXPECT_LT(decoded.at<cv::Vec3b>(8, 8)[1], 40) << "the dark square stays dark";
}

TEST(BitmapToJpegResource, PrintsTheSizeInWholeKilobytes) {
  // Random pixels compress badly, which takes the JPEG past 2048 bytes and the printed number to
  // at least 2.
  cv::Mat noise(128, 128, CV_8UC3);
  cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
  const Encoded encoded = Encode(noise);
  ASSERT_NE(encoded.resource, nullptr);
  const size_t size = encoded.resource->data().size();
  ASSERT_GT(size, 2048u);
  EXPECT_EQ(encoded.printed, SizeLine(size));
}

TEST(BitmapToJpegResource, NoBitmapGivesNoResource) {
  const Encoded encoded = Encode(cv::Mat());
  EXPECT_EQ(encoded.resource, nullptr);
  // An empty bitmap must be turned away before the size line is printed.
  EXPECT_EQ(encoded.printed, "");
}

}  // namespace
