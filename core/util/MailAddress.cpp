/*
 * Splits an address at its single @ and checks each side by length and character rules, without
 * looking up whether the domain exists. Both sides are cut at their dots by DotParts. The empty
 * parts it keeps are what expose leading, trailing and doubled dots.
 */
#include "MailAddress.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kLocalSymbols = "!#$%&'*+-/=?^_`{|}~";

// Plain ranges instead of isalnum keep the result independent of the locale.
bool IsAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Dot-separated parts, empty ones included ("a..b" has three).
std::vector<std::string> DotParts(const std::string& text) {
  // Starting with one part makes "a." give two, the last one empty.
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == '.')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

bool IsLocalPart(const std::string& local) {
  if (local.empty() || local.size() > 64) return false;
  for (const std::string& atom : DotParts(local)) {
    if (atom.empty()) return false;
    for (char c : atom)
      if (!IsAlnum(c) && kLocalSymbols.find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool IsLabel(const std::string& label) {
  if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
  for (char c : label)
    if (!IsAlnum(c) && c != '-') return false;
  return true;
}

bool IsDomain(const std::string& domain) {
  std::vector<std::string> labels = DotParts(domain);
  // A name without a dot, such as "localhost", is refused.
  if (labels.size() < 2) return false;
  for (const std::string& label : labels)
    if (!IsLabel(label)) return false;
  const std::string& top = labels.back();
  // Returns before the letters-only test, which the hyphens of such a name would fail.
  if (top.rfind("xn--", 0) == 0) return true;  // an internationalised name, in ASCII form
  for (char c : top)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return top.size() >= 2;
}

}  // namespace

int nf_IsValidEmail(const std::string& address) {
  size_t at = address.find('@');
  if (address.size() > 254 || at == std::string::npos || address.find('@', at + 1) != std::string::npos) return 0;
  return IsLocalPart(address.substr(0, at)) && IsDomain(address.substr(at + 1)) ? 1 : 0;
}
