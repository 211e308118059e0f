#include "WColor.h"

namespace webui {

WColor::WColor(StandardColor color) {
  static const char* names[] = {"#ffffff", "#000000", "#ff0000", "#800000", "#00ff00", "#008000",
                                "#0000ff", "#000080", "#00ffff", "#008080", "#ff00ff", "#800080",
                                "#ffff00", "#808000", "#a0a0a4", "#808080", "#c0c0c0", "transparent"};
  css_ = names[static_cast<int>(color)];
}

WColor::WColor(int red, int green, int blue, int alpha) {
  css_ = "rgba(" + std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue) + "," +
         std::to_string(alpha / 255.0).substr(0, 5) + ")";
}

}  // namespace webui
