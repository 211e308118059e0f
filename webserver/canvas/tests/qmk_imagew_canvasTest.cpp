// The canvas on the server: which engine calls a page image gives, how the image is served,
// the millimetre conversions at its resolution, and the trigger rules.

#include "qmk_canvas_rules.h"
#include "qmk_imagew_canvas.h"

#include <core/ocr/varn_HOCR.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WEnvironment.h>
#include <webui/WMemoryResource.h>

#include <gtest/gtest.h>

#include <tests/support/TempFolder.h>
#include <tests/support/TestPageImages.h>

namespace {

// Runs a canvas inside a webui application and checks what it queues for the browser. Show passes
// a page to SetImage within runWork, then Calls drains the queue, so each look holds only what was
// sent since the one before. The tests compare those calls, the image resource and the conversions
// with expected values.
class qmk_imagew_canvasTest : public ::testing::Test {
 protected:
  qmk_imagew_canvasTest() : app_(webui::WEnvironment()) {
    app_.runWork([this] { canvas_ = app_.root()->addNew<qmk_imagew_canvas>(); });
    // Drops whatever creating the canvas queued, so the first Calls() in a test starts from an
    // empty queue.
    app_.takeCommands();
  }

  // The engine calls sent since the last look, each as [name, arguments without the id].
  std::vector<std::pair<std::string, nlohmann::json>> Calls() {
    std::vector<std::pair<std::string, nlohmann::json>> calls;
    for (const auto& command : app_.takeCommands()) {
      if (command[0] != "call") continue;
      nlohmann::json arguments = command[2];
      // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
      // method returns a list.
      EXPECT_EQ(arguments[0], canvas_->id());
      // The id goes once it is checked, so the expected argument lists need not know it.
      arguments.erase(arguments.begin());
      calls.emplace_back(command[1].get<std::string>(), arguments);
    }
    return calls;
  }

  static std::vector<std::string> Names(const std::vector<std::pair<std::string, nlohmann::json>>& calls) {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.first);
    return names;
  }

  int Show(const std::string& path, varn_HOCR* words = nullptr) {
    int shown = 0;
    // The lambda writes to a local by reference, so this relies on runWork finishing the work
    // before it returns.
    app_.runWork([&] { shown = canvas_->SetImage(path, words); });
    return shown;
  }

  // Members are destroyed in reverse order, so the folder outlives the application that may still
  // use its files.
  TempFolder folder_;
  webui::WApplication app_;
  qmk_imagew_canvas* canvas_ = nullptr;
};

}  // namespace

TEST_F(qmk_imagew_canvasTest, APageGoesAsWordsAndOneImageResourceAtItsResolution) {
  // Rows come before columns in cv::Mat: an A4 page at 300 dpi, 2480 wide and 3508 high.
  cv::Mat page(3508, 2480, CV_8UC1, cv::Scalar(255));
  const std::string g4 = (folder_ / "page.tif").string();
  ASSERT_TRUE(WriteTestTiff(g4, page, COMPRESSION_CCITTFAX4, 300));
  varn_HOCR words;
  ASSERT_TRUE(words.load(folder_.Write("page.tif.html",
                                       "<html><body><span class='ocrx_word' title='bbox 1 2 30 40'>It's \"a\"\\"
                                       "\nline</span></body></html>"),
                         1));
  ASSERT_EQ(Show(g4, &words), 1);
  const auto calls = Calls();
  // Old content is cleared first, and the words go ahead of the image.
  EXPECT_EQ(Names(calls), (std::vector<std::string>{"cvClearAll", "cvCloseImage", "cvHOCRAddWord", "cvLoadImage"}));
  // Quotes and backslashes arrive as typed; the line break becomes a space.
  EXPECT_EQ(calls[2].second, nlohmann::json({"It's \"a\"\\ line", 1, 2, 30, 40}));
  ASSERT_NE(canvas_->image_resource, nullptr);
  EXPECT_EQ(calls[3].second, nlohmann::json({canvas_->image_resource->url(), 300, 300}));
  EXPECT_EQ(canvas_->image_resource->mimeType(), "image/png");  // a 1-bit page
  EXPECT_EQ(cv::imdecode(canvas_->image_resource->data(), cv::IMREAD_UNCHANGED).size(), page.size());

  int x = 0, y = 0;
  // 25.4 mm is one inch, hence 300 pixels at 300 dpi.
  ASSERT_TRUE(canvas_->MMToPixNoZoom(25.4, 25.4, x, y));
  EXPECT_EQ(x, 300);
  ASSERT_TRUE(canvas_->MMToPixNoZoom(1.0, 1.0, x, y));
  EXPECT_EQ(x, 11);  // 11.81 truncated
  double mm_x = 0, mm_y = 0;
  ASSERT_TRUE(canvas_->PixToMMNoZoom(300, 600, mm_x, mm_y));
  EXPECT_NEAR(mm_x, 25.4, 1e-4);
  EXPECT_NEAR(mm_y, 50.8, 1e-4);
}

TEST_F(qmk_imagew_canvasTest, ResolutionsComeFromTheFileElseTheDefaultAndColourGoesAsJpeg) {
  const cv::Mat colour(100, 80, CV_8UC3, cv::Scalar(20, 40, 200));
  struct Case {
    std::string path;
    int dpi;
    const char* mime;
  } cases[] = {
      {(folder_ / "fraction.png").string(), 199, "image/jpeg"},  // 199.4 dpi, the whole dpi nearest
      {(folder_ / "none.jpg").string(), 200, "image/jpeg"},      // no density: the default
  };
  ASSERT_TRUE(WriteTestPng(cases[0].path, colour, 199.4));
  ASSERT_TRUE(WriteTestJpeg(cases[1].path, colour, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The canvas is reused, so the second pass also shows that 199 does not linger from the first
    // file.
    ASSERT_EQ(Show(c.path), 1);
    const auto calls = Calls();
    ASSERT_EQ(calls.back().first, "cvLoadImage");
    EXPECT_EQ(calls.back().second[1], c.dpi);
    EXPECT_EQ(canvas_->image_resource->mimeType(), c.mime);
  }
}

TEST_F(qmk_imagew_canvasTest, AMissingOrUnreadableImageLeavesTheWaitIcon) {
  EXPECT_EQ(Show((folder_ / "none.png").string()), 0);
  EXPECT_EQ(Names(Calls()), (std::vector<std::string>{"cvClearAll", "cvCloseImage", "cvUpdateView"}));
  // A file that exists but cannot be decoded still returns 1, unlike a missing one; only the
  // absent cvLoadImage and the null resource tell that nothing is shown.
  EXPECT_EQ(Show(folder_.Write("broken.png", "not an image")), 1);
  EXPECT_EQ(Names(Calls()), (std::vector<std::string>{"cvClearAll", "cvCloseImage"}));
  EXPECT_EQ(canvas_->image_resource, nullptr);
  int x = 0, y = 0;
  EXPECT_FALSE(canvas_->MMToPixNoZoom(10.0, 10.0, x, y));
}

TEST(qmk_canvas_rules, FoundRectanglesWidenAndTriggersShowByTheirRules) {
  // The numbers are two corners, not a width and height: 2 is taken from the first pair and added
  // to the second.
  EXPECT_EQ(WidenedRect("10,20,30,40"), (std::array<int, 4>{8, 18, 32, 42}));
  EXPECT_EQ(WidenedRect(""), (std::array<int, 4>{0, 0, 0, 0}));
  // Fewer than four numbers give all zeros, with no widening.
  EXPECT_EQ(WidenedRect("10,20"), (std::array<int, 4>{0, 0, 0, 0}));
  struct Case {
    bool pattern;
    int found_page, rule, page, count;
    bool shown;
  } cases[] = {
      {false, -1, 88888, 1, 4, true}, {false, -1, 88888, 4, 4, true}, {false, -1, 88888, 2, 4, false},
      {false, -1, -2, 2, 4, true},    {false, -1, -2, 3, 4, false},   {false, -1, 1, 4, 4, true},
      {false, -1, 1, 3, 4, false},    {false, -1, 0, 1, 4, true},     {false, -1, 99999, 3, 4, true},
      {true, 2, 0, 3, 4, true},       {true, 2, 99999, 2, 4, false},  {true, -1, 99999, 1, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rule) + " page " + std::to_string(c.page));
    EXPECT_EQ(TriggerShowsOnPage(c.pattern, c.found_page, c.rule, c.page, c.count), c.shown);
  }
  // Carriage return and line feed each become a space, so the pair leaves two.
  EXPECT_EQ(EscapeForJs("a\r\nb 'c' \"d\" \\e"), "a  b 'c' \"d\" \\e");
}
