#include <webserver/canvas/varn_img_view.h>

#include <webui/WApplication.h>
#include <webui/WEnvironment.h>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// A page whose left half is black and right half white, so the scaled picture shows where
// the source rectangle fell.
cv::Mat HalfBlackPage(int width, int height) {
  cv::Mat page(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
  page(cv::Rect(0, 0, width / 2, height)).setTo(cv::Scalar(0, 0, 0));
  return page;
}

bool IsBackground(const cv::Vec3b& pixel) { return pixel == cv::Vec3b(252, 234, 220); }

}  // namespace

TEST(varn_img_view, ZoomsOfAPageOfKnownResolution) {
  struct Case {
    const char* name;
    int image_width, image_height;
    double view_width, view_height;
    double zoom_width, zoom_all;
  };
  const Case cases[] = {
      {"A4 at 300 dpi in a view wider than the page", 2480, 3508, 500, 600, 4.96, 3508.0 / 600},
      {"A4 at 300 dpi in a view narrower than the page", 2480, 3508, 500, 800, 4.96, 4.96},
      {"a landscape page", 3508, 2480, 1000, 500, 3.508, 4.96},
      {"a page the size of the view", 800, 600, 800, 600, 1.0, 1.0},
      {"a small page, enlarged", 200, 100, 800, 600, 0.25, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(varn_img_view::ZoomForWidth(c.image_width, c.view_width), c.zoom_width);
    EXPECT_DOUBLE_EQ(varn_img_view::ZoomForAll(c.image_width, c.image_height, c.view_width, c.view_height), c.zoom_all);
  }
}

TEST(varn_img_view, ZoomToWidthShowsThePageAcrossTheWholeView) {
  // A4 at 300 dpi: zoom to width in a 496 x 600 view gives 5 image pixels per screen pixel.
  cv::Mat page = HalfBlackPage(2480, 3508);
  double zoom = varn_img_view::ZoomForWidth(page.cols, 496);
  ASSERT_DOUBLE_EQ(zoom, 5.0);
  cv::Mat view = varn_img_view::RenderView(page, 496, 600, zoom, 0, 0);
  ASSERT_EQ(view.size(), cv::Size(496, 600));
  EXPECT_EQ(view.at<cv::Vec3b>(300, 10), cv::Vec3b(0, 0, 0));         // left half black
  EXPECT_EQ(view.at<cv::Vec3b>(300, 485), cv::Vec3b(255, 255, 255));  // right half white
  EXPECT_EQ(view.at<cv::Vec3b>(300, 243), cv::Vec3b(0, 0, 0));        // the edge at 248
  EXPECT_EQ(view.at<cv::Vec3b>(300, 253), cv::Vec3b(255, 255, 255));
  // 600 screen rows are 3000 image rows: the page (3508) runs past the bottom.
  EXPECT_FALSE(IsBackground(view.at<cv::Vec3b>(599, 485)));

  std::vector<unsigned char> jpeg = varn_img_view::EncodeJpeg(view, varn_img_view::kJpegQuality);
  cv::Mat decoded = cv::imdecode(jpeg, cv::IMREAD_COLOR);
  EXPECT_EQ(decoded.size(), cv::Size(496, 600));
}

TEST(varn_img_view, WholePageLeavesTheBackgroundBesideAndBelowThePage) {
  cv::Mat page = HalfBlackPage(2480, 3508);
  struct Case {
    const char* name;
    int view_width, view_height;
    cv::Point page_pixel, background_pixel;
  };
  const Case cases[] = {
      // Fitted by its height: 3508 / 600 per pixel, so the page is 424 pixels wide.
      {"view wider than the page", 500, 600, {400, 300}, {480, 300}},
      // Fitted by its width: the page is 707 pixels high.
      {"view taller than the page", 500, 800, {400, 700}, {400, 760}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double zoom = varn_img_view::ZoomForAll(page.cols, page.rows, c.view_width, c.view_height);
    cv::Mat view = varn_img_view::RenderView(page, c.view_width, c.view_height, zoom, 0, 0);
    ASSERT_EQ(view.size(), cv::Size(c.view_width, c.view_height));
    EXPECT_EQ(view.at<cv::Vec3b>(c.page_pixel), cv::Vec3b(255, 255, 255));
    EXPECT_TRUE(IsBackground(view.at<cv::Vec3b>(c.background_pixel)));
  }
}

TEST(varn_img_view, WithoutImageOnlyTheBackgroundIsPainted) {
  cv::Mat view = varn_img_view::RenderView(cv::Mat(), 40, 30, 1.0, 0, 0);
  ASSERT_EQ(view.size(), cv::Size(40, 30));
  EXPECT_EQ(cv::countNonZero(view.reshape(1) != cv::Mat(view.size(), CV_8UC3, cv::Scalar(252, 234, 220)).reshape(1)),
            0);
  // Offsets past the page leave the background too.
  cv::Mat page = HalfBlackPage(100, 100);
  cv::Mat past = varn_img_view::RenderView(page, 40, 30, 1.0, 500, 0);
  EXPECT_TRUE(IsBackground(past.at<cv::Vec3b>(15, 20)));
}

TEST(varn_img_view, ZoomBeforeTheFirstPaintDoesNothingAndAnEmptyPathDropsTheImage) {
  webui::WApplication app{webui::WEnvironment()};
  varn_img_view view;
  std::string file = ::testing::TempDir() + "/varn_img_view_page.png";
  ASSERT_TRUE(cv::imwrite(file, HalfBlackPage(2480, 3508)));
  view.SetImage(file);
  ASSERT_FALSE(view.image.empty());
  view.ZoomWidth();
  view.ZoomAll();
  EXPECT_DOUBLE_EQ(view.zoom, 1.0);
  view.view_width = 500;
  view.view_height = 600;
  view.ZoomAll();
  EXPECT_NEAR(view.zoom, 5.8467, 1e-4);
  view.ZoomWidth();
  EXPECT_DOUBLE_EQ(view.zoom, 4.96);
  view.SetImage("");
  EXPECT_TRUE(view.image.empty());
  EXPECT_EQ(view.jpeg_resource, nullptr);
}
