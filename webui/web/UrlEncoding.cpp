/*
 * Converts between plain text and its percent-encoded form, and splits form-style text into name
 * and value pairs. Pairs are cut apart while still encoded, then decoded and checked as UTF-8; one
 * bad pair rejects the whole text.
 */
#include "UrlEncoding.h"

#include <boost/locale/utf.hpp>

namespace webui {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plusAsSpace) {
      out += ' ';
      continue;
    }
    if (c != '%') {
      out += c;
      continue;
    }
    // An escape cut off by the end of the text, such as "%4", yields -1 here and fails like a
    // wrong digit.
    int high = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
    int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
    if (high < 0 || low < 0) return std::nullopt;
    // For "%41" this is 4 * 16 + 1 = 65, the letter "A".
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Leaves "/" as it is, so whole paths keep their separators. A space becomes "%20", not "+", and
// thus decodes alike with either plusAsSpace setting.
std::string percentEncode(std::string_view text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::optional<ParameterList> parseUrlEncoded(std::string_view text) {
  ParameterList result;
  while (!text.empty()) {
    std::size_t amp = text.find('&');
    std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (pair.empty()) continue;
    // Only the first "=" separates: "a=b=c" gives "a" and "b=c", and a lone "a" gets an empty
    // value.
    std::size_t eq = pair.find('=');
    auto name = percentDecode(pair.substr(0, eq), true);
    auto value = percentDecode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), true);
    if (!name || !value || !isUtf8(*name) || !isUtf8(*value)) return std::nullopt;
    result.emplace_back(std::move(*name), std::move(*value));
  }
  return result;
}

bool isUtf8(std::string_view text) {
  using Utf8 = boost::locale::utf::utf_traits<char>;
  // decode() itself advances the iterator past each code point, hence no increment here.
  for (auto at = text.begin(); at != text.end();) {
    boost::locale::utf::code_point point = Utf8::decode(at, text.end());
    if (point == boost::locale::utf::illegal || point == boost::locale::utf::incomplete) return false;
  }
  return true;
}

}  // namespace webui
