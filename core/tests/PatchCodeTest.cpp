// Patch code sheets as the intake reads them: each of the six patterns, upright and lying, at
// the resolutions pages come in, and pages that only look like stripes.

#include <core/image/PatchCode.h>

#include <gtest/gtest.h>
#include <tests/support/TestPatchSheets.h>

namespace {

TEST(PatchCode, EachPatternIsReadAcrossItsBars) {
  struct Case {
    const char* label;
    cv::Mat page;
    PatchCode expected;
  } cases[] = {
      {"I at 200 dpi", PatchSheet("1100"), PatchCode::Patch1},
      {"I at 300 dpi", PatchSheet("1100", 300), PatchCode::Patch1},
      {"I at 100 dpi", PatchSheet("1100", 100), PatchCode::Patch1},
      {"I lying", PatchSheet("1100", 200, true), PatchCode::Patch1},
      {"II", PatchSheet("1001"), PatchCode::Patch2},
      {"III", PatchSheet("1010"), PatchCode::Patch3},
      {"IV", PatchSheet("0110"), PatchCode::Patch4},
      {"VI, which is I upside down", PatchSheet("0011"), PatchCode::Patch6},
      {"T", PatchSheet("0101"), PatchCode::PatchT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ReadPatchCode(c.page), c.expected);
    // The same sheet must read alike in colour and in a single grey channel.
    cv::Mat gray;
    cv::cvtColor(c.page, gray, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(ReadPatchCode(gray), c.expected);
  }
}

TEST(PatchCode, PagesThatAreNoPatchSheetReadAsNone) {
  cv::Mat text(2200, 1700, CV_8UC3, cv::Scalar(255, 255, 255));
  for (int line = 0; line < 20; ++line)
    cv::putText(text, "Factura 2026-0417 Importe 1.234,50 EUR", cv::Point(100, 150 + 90 * line),
                cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(0, 0, 0), 3);
  cv::Mat stripes(2200, 1700, CV_8UC1, cv::Scalar(255));
  // Bars 40 px wide start every 80 px from 200 to 1480, which makes 17 equal bars with equal gaps:
  // striped like a patch, but without wide and narrow ones.
  for (int x = 200; x < 1500; x += 80) cv::rectangle(stripes, cv::Rect(x, 200, 40, 1800), cv::Scalar(0), cv::FILLED);
  struct Case {
    const char* label;
    cv::Mat page;
  } cases[] = {
      {"a text page", text},
      {"even stripes", stripes},
      {"a blank page", cv::Mat(2200, 1700, CV_8UC1, cv::Scalar(255))},
      {"three wide bars", PatchSheet("1110")},
      {"bars too short to be a sheet", PatchSheet("1100", 200, false, 0.1)},
      {"no image", cv::Mat()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // An empty cv::Mat is in the table too: it has to give None, not an exception.
    EXPECT_EQ(ReadPatchCode(c.page), PatchCode::None);
  }
}

}  // namespace
