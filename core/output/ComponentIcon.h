#pragma once
// The 24 × 24 PNG icons of the core's own output components, drawn on white.

#include <functional>
#include <string>

namespace cv {
class Mat;
}

// The PNG bytes of the icon that `draw` paints.
std::string ComponentIcon(const std::function<void(cv::Mat& icon)>& draw);
