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
  const std::string tiff = (folder / "two.tif").string();
  ASSERT_TRUE(cv::imwritemulti(
      tiff, std::vector<cv::Mat>{cv::Mat(50, 20, CV_8UC1, cv::Scalar(255)), cv::Mat(60, 20, CV_8UC1, cv::Scalar(0))}));
  const std::string broken = folder.Write("broken.png", "not an image");

  struct Case {
    std::string path;
    int rows;
  } cases[] = {{png, 40}, {tiff, 50}, {broken, 0}, {(folder / "missing.png").string(), 0}, {folder.Path(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    cv::Mat image = LoadFromStream(c.path);
    EXPECT_EQ(image.rows, c.rows);
    EXPECT_EQ(image.empty(), c.rows == 0);
  }
  EXPECT_EQ(LoadFromStream(png).at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 255));
}
