/*
 * Turns colour text, standard colours or plain numbers into components, and components back into
 * CSS. Text is first lowered and stripped of spaces, then offered to the hex, function and name
 * readers in turn. Each reader calls setRgb only once its whole input has passed, so a failed
 * attempt leaves the object untouched for the next. Text that none of them accepts is kept as a
 * name.
 */
#include "WColor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <vector>

namespace webui {
namespace {

// Names must be lower case without spaces, because they are compared with text that lowerTrimmed
// has already changed.
struct NamedColor {
  const char* name;
  int red, green, blue, alpha;
};

// CSS's basic colour keywords, with the few more that our screens name.
constexpr NamedColor kNames[] = {
    {"black", 0, 0, 0, 255},           {"silver", 192, 192, 192, 255},
    {"gray", 128, 128, 128, 255},      {"grey", 128, 128, 128, 255},
    {"white", 255, 255, 255, 255},     {"maroon", 128, 0, 0, 255},
    {"red", 255, 0, 0, 255},           {"purple", 128, 0, 128, 255},
    {"fuchsia", 255, 0, 255, 255},     {"magenta", 255, 0, 255, 255},
    {"green", 0, 128, 0, 255},         {"lime", 0, 255, 0, 255},
    {"olive", 128, 128, 0, 255},       {"yellow", 255, 255, 0, 255},
    {"navy", 0, 0, 128, 255},          {"blue", 0, 0, 255, 255},
    {"teal", 0, 128, 128, 255},        {"aqua", 0, 255, 255, 255},
    {"cyan", 0, 255, 255, 255},        {"orange", 255, 165, 0, 255},
    {"lightgray", 211, 211, 211, 255}, {"lightgreen", 144, 238, 144, 255},
    {"transparent", 0, 0, 0, 0},
};

// Wt's standard colours, in the order of StandardColor.
constexpr int kStandard[][4] = {
    {255, 255, 255, 255}, {0, 0, 0, 255},       {255, 0, 0, 255},   {128, 0, 0, 255},   {0, 255, 0, 255},
    {0, 128, 0, 255},     {0, 0, 255, 255},     {0, 0, 128, 255},   {0, 255, 255, 255}, {0, 128, 128, 255},
    {255, 0, 255, 255},   {128, 0, 128, 255},   {255, 255, 0, 255}, {128, 128, 0, 255}, {160, 160, 164, 255},
    {128, 128, 128, 255}, {192, 192, 192, 255}, {0, 0, 0, 0},
};

// Drops white space inside the text too, so "RGB( 255, 0, 0 )" becomes "rgb(255,0,0)".
std::string lowerTrimmed(const std::string& text) {
  std::string out;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Expects lower-case letters, which lowerTrimmed ensures; -1 marks a character that is no hex
// digit.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The comma-separated numbers between the parentheses; nothing when one is no number.
std::vector<double> arguments(const std::string& inside) {
  std::vector<double> values;
  std::istringstream in(inside);
  std::string part;
  while (std::getline(in, part, ',')) {
    std::size_t used = 0;
    try {
      values.push_back(std::stod(part, &used));
    } catch (const std::exception&) {
      // stod throws on an empty or non-numeric part, as in "1,,2". The empty result then fails the
      // caller's check of the count.
      return {};
    }
    // stod stops at the first character it cannot use, so this turns down parts such as "50%".
    if (used != part.size()) return {};
  }
  return values;
}

// Rounds before limiting to the range: 127.5 becomes 128, 300 becomes 255 and -5 becomes 0.
int channel(double value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); }

}  // namespace

WColor::WColor(StandardColor color) {
  // The enumerator's value is the row number: DarkRed is 3, giving 128, 0, 0, 255. A new
  // enumerator needs its row at the same place.
  const int* c = kStandard[static_cast<int>(color)];
  setRgb(c[0], c[1], c[2], c[3]);
}

WColor::WColor(int red, int green, int blue, int alpha) { setRgb(red, green, blue, alpha); }

WColor::WColor(const std::string& name) {
  const std::string text = lowerTrimmed(name);
  // Empty or blank text leaves the default colour.
  if (text.empty()) return;
  if (readHex(text) || readFunction(text) || readName(text)) return;
  default_ = false;
  red_ = green_ = blue_ = -1;
  // Keeps the caller's spelling, not the lowered text. A known name leaves name_ empty, so
  // WColor("red") equals WColor(255, 0, 0).
  name_ = name;
}

void WColor::setRgb(int red, int green, int blue, int alpha) {
  default_ = false;
  red_ = red;
  green_ = green;
  blue_ = blue;
  alpha_ = alpha;
}

// "#rgb" or "#rrggbb".
bool WColor::readHex(const std::string& text) {
  if (text[0] != '#' || (text.size() != 4 && text.size() != 7)) return false;
  std::vector<int> digits;
  for (std::size_t i = 1; i < text.size(); ++i) {
    digits.push_back(hexDigit(text[i]));
    if (digits.back() < 0) return false;
  }
  // A short digit stands for itself doubled, and 17 is 16 + 1: "#f80" gives 15 * 17 = 255, 8 * 17
  // = 136 and 0, the same as "#ff8800".
  if (digits.size() == 3)
    setRgb(digits[0] * 17, digits[1] * 17, digits[2] * 17, 255);
  else
    setRgb(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5], 255);
  return true;
}

// "rgb(r,g,b)" or "rgba(r,g,b,a)" with a from 0 to 1.
bool WColor::readFunction(const std::string& text) {
  const bool withAlpha = text.rfind("rgba(", 0) == 0;
  if (!withAlpha && text.rfind("rgb(", 0) != 0) return false;
  if (text.back() != ')') return false;
  const std::size_t open = text.find('(');
  // Cuts off the prefix and the closing parenthesis: "rgb(1,2,3)" has size 10 and open 3, so 5
  // characters from position 4 remain.
  std::vector<double> values = arguments(text.substr(open + 1, text.size() - open - 2));
  if (values.size() != (withAlpha ? 4u : 3u)) return false;
  // Alpha is scaled from 0..1 to 0..255, so 0.5 is stored as 128.
  setRgb(channel(values[0]), channel(values[1]), channel(values[2]), withAlpha ? channel(values[3] * 255) : 255);
  return true;
}

bool WColor::readName(const std::string& text) {
  for (const NamedColor& c : kNames) {
    if (text != c.name) continue;
    setRgb(c.red, c.green, c.blue, c.alpha);
    return true;
  }
  return false;
}

// Alpha goes back to 0..1, so a stored 128 prints as 0.501961. Without withAlpha it is dropped:
// "transparent" then comes out as rgb(0,0,0).
std::string WColor::cssText(bool withAlpha) const {
  if (default_) return {};
  if (!name_.empty()) return name_;
  std::ostringstream css;
  if (withAlpha && alpha_ != 255)
    css << "rgba(" << red_ << ',' << green_ << ',' << blue_ << ',' << alpha_ / 255.0 << ')';
  else
    css << "rgb(" << red_ << ',' << green_ << ',' << blue_ << ')';
  return css.str();
}

}  // namespace webui
