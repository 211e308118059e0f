/*
 * Hands the export's documents on untouched and needs no settings, so a chain can start from it
 * like from a converter that does real work.
 */
#include "RootConverter.h"

#include "ComponentIcon.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

std::string RootConverter::GetParameter(const std::string& name) { return name == "qmv_module" ? kName : ""; }

// A small sheet of paper: the batch's pages.
std::string RootConverter::Icon() {
  return ComponentIcon([](cv::Mat& icon) {
    cv::rectangle(icon, cv::Rect(5, 2, 14, 20), cv::Scalar(120, 90, 40), 1);
    for (int y = 7; y <= 17; y += 5) cv::line(icon, cv::Point(8, y), cv::Point(15, y), cv::Scalar(120, 90, 40), 1);
  });
}

bool RootConverter::Convert(C_Varnex_Batch&, const std::vector<ExportDocument>& input,
                            std::vector<ExportDocument>& output, ExportReport&) {
  // Replaces whatever the caller's list held; the entries still name the same files.
  output = input;
  return true;
}
