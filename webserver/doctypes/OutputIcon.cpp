#include "OutputIcon.h"

#include <webserver/session/qmk_image_encoding.h>

#include <webui/WMemoryResource.h>

#include <opencv2/imgcodecs.hpp>

std::unique_ptr<webui::WMemoryResource> OutputIconResource(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  const std::vector<uchar> data(bytes.begin(), bytes.end());
  cv::Mat image = cv::imdecode(data, cv::IMREAD_COLOR);
  if (image.empty()) return nullptr;
  return BitmapToJpegResource(image);
}

std::string OutputFilled(const std::string& text, const std::string& value) {
  std::string filled = text;
  const auto at = filled.find("%s");
  if (at != std::string::npos) filled.replace(at, 2, value);
  return filled;
}
