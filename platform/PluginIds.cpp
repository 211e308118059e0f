/*
 * Reduces ids to one canonical text, on which both the comparison and the braced form are built.
 */
#include "PluginIds.h"

#include <cctype>

namespace platform {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

}  // namespace

std::string NormalizeId(std::string_view id) {
  id = Trim(id);
  // Runs after the trim, so " {ab-1} " gives "AB-1". A lone brace stays, as do blanks inside the
  // braces.
  if (id.size() >= 2 && id.front() == '{' && id.back() == '}') id = id.substr(1, id.size() - 2);
  std::string out(id);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool SameId(std::string_view a, std::string_view b) { return NormalizeId(a) == NormalizeId(b); }

std::string BracedId(std::string_view id) { return "{" + NormalizeId(id) + "}"; }

}  // namespace platform
