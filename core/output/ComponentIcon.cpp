/*
 * Hands a white 8-bit colour canvas to the callback and encodes in memory whatever was painted
 * there.
 */
#include "ComponentIcon.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

std::string ComponentIcon(const std::function<void(cv::Mat& icon)>& draw) {
  cv::Mat icon(24, 24, CV_8UC3, cv::Scalar(255, 255, 255));
  draw(icon);
  std::vector<uchar> png;
  cv::imencode(".png", icon, png);
  return std::string(png.begin(), png.end());
}
