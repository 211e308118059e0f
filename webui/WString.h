#pragma once
// Text as Wt's WString, for code written against Wt's signatures: UTF-8 text, or a key
// that tr() looks up in the running application's localized strings when the text is
// read, with {1}, {2}, … filled by arg(). It converts to and from std::string, which the
// kit's own members take.

#include <string>
#include <vector>

namespace webui {

class WString {
 public:
  WString() = default;
  WString(const char* text) : text_(text ? text : "") {}  // NOLINT: as Wt
  WString(std::string text) : text_(std::move(text)) {}   // NOLINT: as Wt
  // A key looked up when the text is read; "??key??" when no translation has it.
  static WString tr(const std::string& key);

  WString& arg(const std::string& value);
  WString& arg(const char* value) { return arg(std::string(value ? value : "")); }
  WString& arg(const WString& value) { return arg(value.toUTF8()); }
  WString& arg(int value) { return arg(std::to_string(value)); }
  WString& arg(long long value) { return arg(std::to_string(value)); }
  WString& arg(double value);

  std::string toUTF8() const;
  operator std::string() const { return toUTF8(); }  // NOLINT: the kit's members take std::string
  bool empty() const { return toUTF8().empty(); }

  bool operator==(const WString& other) const { return toUTF8() == other.toUTF8(); }

 private:
  std::string withArguments(const std::string& text) const;
  static std::size_t placeNumber(const std::string& digits);

  std::string text_;  // the text, or the key
  bool isKey_ = false;
  std::vector<std::string> arguments_;
};

}  // namespace webui
