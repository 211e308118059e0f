#include "varn_ids.h"

#include <cctype>

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// 8-4-4-4-12 hexadecimal digits.
bool IsGuidShaped(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

std::string varn_canonical_id(std::string_view id) {
  std::string_view text = Trim(id);
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}') text = Trim(text.substr(1, text.size() - 2));
  std::string canonical(text);
  if (!IsGuidShaped(canonical)) return canonical;
  for (char& c : canonical) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return canonical;
}

int varn_compare_ids(std::string_view a, std::string_view b) {
  return varn_canonical_id(a) == varn_canonical_id(b) ? 1 : 0;
}
