/*
 * Stores and returns its settings like a working converter, but Convert refuses every call, even
 * one with no documents.
 */
#include "qmv_conv_facturae.h"

#include "ComponentIcon.h"
#include "ExportReport.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

// These four defaults repeat the common ones of ParameterListModule, which this class does not
// derive from; a change there has to be made here too.
qmv_conv_facturae::qmv_conv_facturae()
    : parameters_({{"qmv_module", kKind}, {"name", ""}, {"source", ""}, {"sourcefilters", "docstatus=any"}}) {}

long qmv_conv_facturae::LoadConfiguration(const std::string& configuration) {
  parameters_.Load(configuration);
  return 0;
}

bool qmv_conv_facturae::SetParameter(const std::string& name, const std::string& value) {
  parameters_.Set(name, value);
  return true;
}

// A sheet with a euro-like mark.
std::string qmv_conv_facturae::Icon() {
  return ComponentIcon([](cv::Mat& icon) {
    const cv::Scalar green(60, 140, 40);
    cv::rectangle(icon, cv::Rect(5, 2, 14, 20), green, 1);
    // The arc runs from 40 to 320 degrees, leaving the right side open like a "C"; the two bars
    // below cross its left side.
    cv::ellipse(icon, cv::Point(13, 12), cv::Size(4, 5), 0, 40, 320, green, 1);
    cv::line(icon, cv::Point(8, 11), cv::Point(13, 11), green, 1);
    cv::line(icon, cv::Point(8, 13), cv::Point(13, 13), green, 1);
  });
}

bool qmv_conv_facturae::Convert(C_Varnex_Batch&, const std::vector<ExportDocument>& input,
                                std::vector<ExportDocument>& output, ExportReport& report) {
  // Emptied first, so a caller that reuses the list does not take earlier documents for converted
  // ones.
  output.clear();
  report.Error(InstanceName(),
               "E-invoice conversion is not available: " + std::to_string(input.size()) + " documents not converted");
  return false;
}
