#include "CodePageText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

// Bytes of the UTF-8 sequence led by `lead`, 1 for a byte that leads none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

class Converter {
 public:
  explicit Converter(const std::string& code_page) : handle_(iconv_open(code_page.c_str(), "UTF-8")) {
    if (handle_ == reinterpret_cast<iconv_t>(-1)) throw std::invalid_argument("Unknown code page: " + code_page);
  }
  ~Converter() { iconv_close(handle_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts what it can of [*in, *in + *left); stops at the first character it cannot.
  // Returns false when it stopped there.
  bool Run(char** in, std::size_t* left, std::string* out) {
    char buffer[4096];
    while (*left > 0) {
      char* next = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t result = iconv(handle_, in, left, &next, &room);
      out->append(buffer, next);
      if (result != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      return false;
    }
    return true;
  }

 private:
  iconv_t handle_;
};

}  // namespace

CodePageText ToCodePage(std::string_view utf8, const std::string& code_page) {
  Converter converter(code_page);
  CodePageText text;
  std::string input(utf8);
  char* in = input.data();
  std::size_t left = input.size();
  while (!converter.Run(&in, &left, &text.bytes)) {
    // An unconvertible character or a broken sequence: one "?" for it, then go on after it.
    const std::size_t skip = std::min(left, SequenceLength(static_cast<unsigned char>(*in)));
    in += skip;
    left -= skip;
    text.bytes += '?';
    ++text.replaced;
  }
  return text;
}
