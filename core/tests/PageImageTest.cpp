/*
 * Checks how a page image is loaded from a path and how the kind of an image file is told. The
 * tests write their fixtures into a TempFolder of their own, using OpenCV's encoders, and run
 * tables of cases over them. Input that holds no image is expected to come back as an empty image
 * or an empty extension, not as an exception.
 */
#include <core/image/PageImage.h>
#include <gtest/gtest.h>

#include <tests/support/TempFolder.h>

#include <opencv2/imgcodecs.hpp>

#include <string>
#include <vector>

TEST(PageImage, LoadFromStreamGivesTheFirstFrameOrNothing) {
  TempFolder folder;
  const std::string png = (folder / "page.png").string();
  SavePageImage(cv::Mat(40, 30, CV_8UC3, cv::Scalar(0, 0, 255)), png);
  // The frames differ in height, 50 against 60 rows, so the row count alone tells which one was
  // loaded.
  const std::string tiff = (folder / "two.tif").string();
  ASSERT_TRUE(cv::imwritemulti(
      tiff, std::vector<cv::Mat>{cv::Mat(50, 20, CV_8UC1, cv::Scalar(255)), cv::Mat(60, 20, CV_8UC1, cv::Scalar(0))}));
  const std::string broken = folder.Write("broken.png", "not an image");

  struct Case {
    std::string path;
    // Expected height; 0 asks for an empty image.
    int rows;
  } cases[] = {{png, 40}, {tiff, 50}, {broken, 0}, {(folder / "missing.png").string(), 0}, {folder.Path(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    cv::Mat image = LoadFromStream(c.path);
    EXPECT_EQ(image.rows, c.rows);
    EXPECT_EQ(image.empty(), c.rows == 0);
  }
  // OpenCV stores blue, green, red, so this pixel is red; PNG is lossless, which allows an exact
  // comparison.
  EXPECT_EQ(LoadFromStream(png).at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
}

// Files named without their kind (spool files) are told by their first bytes.
TEST(PageImage, ContentExtensionFollowsTheBytesNotTheName) {
  TempFolder folder;
  const cv::Mat page(20, 10, CV_8UC3, cv::Scalar(255, 255, 255));
  std::vector<uchar> bytes;
  struct Case {
    const char* encoding;
    const char* extension;
  } cases[] = {{".png", ".png"}, {".jpg", ".jpg"}, {".tif", ".tif"}, {".bmp", ".bmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    ASSERT_TRUE(cv::imencode(c.encoding, page, bytes));
    // Gives names such as "spool.png-upload", whose last extension matches no expected one.
    const std::string path = folder.Write(std::string("spool") + c.encoding + "-upload",
                                          std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    EXPECT_EQ(PageImageContentExtension(path), c.extension);
  }
  EXPECT_EQ(PageImageContentExtension(folder.Write("text.png", "not an image")), "");
  EXPECT_EQ(PageImageContentExtension(folder.Write("empty", "")), "");
  EXPECT_EQ(PageImageContentExtension((folder / "missing").string()), "");
}
