/*
 * Decodes seven entities by running one replacement pass over the text for each.
 */
#include "qmk_htmldec.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so one pass never decodes its own output:
  // "&amp;amp;" becomes "&amp;", not "&".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string _htmldec(const std::string& text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kEntities{{
      {"&amp;", "&"},
      {"&lt;", "<"},
      {"&gt;", ">"},
      {"&apos;", "'"},
      {"&quot;", "\""},
      {"&nbsp;", " "},
      {"&#39;", "'"},
  }};
  std::string result = text;
  for (const auto& [entity, character] : kEntities) ReplaceAll(result, entity, character);
  return result;
}

std::string _htmldec_ws(const std::string& text) { return _htmldec(text); }
