/*
 * Turns icon bytes into a JPEG resource and fills the "%s" marks of a text. The form with one
 * value hands it to the list form.
 */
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
  return OutputFilled(text, std::vector<std::string>{value});
}

std::string OutputFilled(const std::string& text, const std::vector<std::string>& values) {
  std::string filled = text;
  size_t from = 0;
  for (const std::string& value : values) {
    const auto at = filled.find("%s", from);
    if (at == std::string::npos) break;
    filled.replace(at, 2, value);
    // The search goes on behind the inserted value: "%s-%s" with "%s" and "b" gives "%s-b".
    // Surplus values are ignored, surplus marks stay.
    from = at + value.size();
  }
  return filled;
}
