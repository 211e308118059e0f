#include "PatchCode.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 60;             // lines read across the page in each direction
constexpr double kWideToNarrow = 1.7;  // a bar this much wider than the narrowest is wide
constexpr double kMaxRatio = 4.0;      // wide bars are about 2.5 narrow ones
constexpr double kQuietNarrows = 3.0;  // light space around the patch, in narrow bars

struct Run {
  bool dark;
  int length;
};

std::vector<Run> Runs(const cv::Mat& line) {
  std::vector<Run> runs;
  for (int i = 0; i < static_cast<int>(line.total()); ++i) {
    const bool dark = line.at<uchar>(i) != 0;
    if (runs.empty() || runs.back().dark != dark)
      runs.push_back({dark, 1});
    else
      ++runs.back().length;
  }
  return runs;
}

// The pattern of four bars starting at run `at`, or "" when the runs there are no patch.
std::string PatternAt(const std::vector<Run>& runs, size_t at) {
  if (at + 6 >= runs.size() || !runs[at].dark) return "";
  int narrow = runs[at].length;
  for (size_t i = at; i <= at + 6; i += 2) narrow = std::min(narrow, runs[i].length);
  if (narrow < 2) return "";
  std::string bits;
  int widest = 0;
  for (size_t i = at; i <= at + 6; i += 2) {
    bits += runs[i].length > kWideToNarrow * narrow ? '1' : '0';
    widest = std::max(widest, runs[i].length);
  }
  if (std::count(bits.begin(), bits.end(), '1') != 2 || widest > kMaxRatio * narrow) return "";
  for (size_t i = at + 1; i <= at + 5; i += 2)
    if (runs[i].length < 0.5 * narrow || runs[i].length > kWideToNarrow * narrow) return "";
  const double quiet = kQuietNarrows * narrow;
  const bool before = at == 0 || runs[at - 1].length >= quiet;
  const bool after = at + 7 >= runs.size() || runs[at + 7].length >= quiet;
  return before && after ? bits : "";
}

std::string LinePattern(const cv::Mat& line) {
  const std::vector<Run> runs = Runs(line);
  for (size_t at = 0; at < runs.size(); ++at)
    if (std::string bits = PatternAt(runs, at); !bits.empty()) return bits;
  return "";
}

PatchCode CodeOf(const std::string& bits) {
  static const std::map<std::string, PatchCode> codes = {{"1100", PatchCode::Patch1}, {"1001", PatchCode::Patch2},
                                                         {"1010", PatchCode::Patch3}, {"0110", PatchCode::Patch4},
                                                         {"0011", PatchCode::Patch6}, {"0101", PatchCode::PatchT}};
  auto found = codes.find(bits);
  return found == codes.end() ? PatchCode::None : found->second;
}

// The pattern most lines across `dark` (rows) agree on, when enough do.
PatchCode ReadRows(const cv::Mat& dark) {
  std::map<std::string, int> seen;
  for (int i = 0; i < kLines; ++i) {
    const int row = (dark.rows * (2 * i + 1)) / (2 * kLines);
    if (std::string bits = LinePattern(dark.row(row)); !bits.empty()) ++seen[bits];
  }
  for (const auto& [bits, count] : seen)
    if (count >= std::max(5, kLines / 4)) return CodeOf(bits);
  return PatchCode::None;
}

}  // namespace

PatchCode ReadPatchCode(const cv::Mat& page) {
  if (page.empty()) return PatchCode::None;
  cv::Mat gray;
  if (page.channels() == 1)
    gray = page;
  else
    cv::cvtColor(page, gray, page.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
  if (gray.depth() != CV_8U) gray.convertTo(gray, CV_8U, 1.0 / 256);
  // Small enough to be quick, large enough for narrow bars of a few pixels.
  const double scale = std::min(1.0, 1400.0 / std::max(gray.cols, gray.rows));
  if (scale < 1.0) cv::resize(gray, gray, cv::Size(), scale, scale, cv::INTER_AREA);
  cv::Mat dark;
  cv::threshold(gray, dark, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
  if (const PatchCode across = ReadRows(dark); across != PatchCode::None) return across;
  return ReadRows(dark.t());  // lying bars, read top to bottom
}
