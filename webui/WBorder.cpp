/*
 * Joins width, style and colour into one CSS value, leaving out a default colour; operator==
 * compares this text.
 */
#include "WBorder.h"

namespace webui {

std::string WBorder::cssText() const {
  // Indexed by the enum's value, so the order must follow BorderStyle.
  static const char* styles[] = {"none",   "hidden", "dotted", "dashed", "solid",
                                 "double", "groove", "ridge",  "inset",  "outset"};
  static const char* widths[] = {"thin", "medium", "thick"};
  std::string css = width_ == BorderWidth::Explicit ? explicitWidth_.cssText() : widths[static_cast<int>(width_)];
  css += ' ';
  css += styles[static_cast<int>(style_)];
  if (!color_.isDefault()) css += " " + color_.cssText();
  return css;
}

}  // namespace webui
