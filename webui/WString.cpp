#include "WString.h"

#include "WApplication.h"
#include "WLocalizedStrings.h"

#include <optional>
#include <sstream>

namespace webui {

WString WString::tr(const std::string& key) {
  WString text(key);
  text.isKey_ = true;
  return text;
}

WString& WString::arg(const std::string& value) {
  arguments_.push_back(value);
  return *this;
}

// The shortest text of the number, as a stream writes it ("2.5", not "2.500000").
WString& WString::arg(double value) {
  std::ostringstream text;
  text << value;
  return arg(text.str());
}

std::string WString::toUTF8() const {
  if (!isKey_) return withArguments(text_);
  WApplication* app = WApplication::instance();
  std::optional<std::string> found;
  if (app && app->localizedStrings()) found = app->localizedStrings()->resolveKey(text_);
  return withArguments(found ? *found : "??" + text_ + "??");
}

// One pass over the text, so an argument's own "{2}" is never filled in turn.
std::string WString::withArguments(const std::string& text) const {
  if (arguments_.empty()) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
    std::size_t number = close == std::string::npos ? 0 : placeNumber(text.substr(i + 1, close - i - 1));
    if (number == 0 || number > arguments_.size()) {
      out += text[i];
      continue;
    }
    out += arguments_[number - 1];
    i = close;
  }
  return out;
}

// The number inside "{n}"; 0 when it is no number.
std::size_t WString::placeNumber(const std::string& digits) {
  if (digits.empty() || digits.size() > 3) return 0;
  std::size_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number;
}

}  // namespace webui
