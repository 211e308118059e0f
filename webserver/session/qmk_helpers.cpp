/*
 * Stateless text helpers, whose results depend on their arguments alone.
 */
#include "qmk_helpers.h"

#include <array>
#include <string_view>

std::string qmk_res_folder() { return "qmv/"; }

std::string qmk_icon_html(const std::string& html) { return html; }

std::string qmk_u64_text(std::uint64_t value) { return std::to_string(value); }

std::string mfiles_datatype_description(int type) {
  static constexpr std::array<std::string_view, 15> kDescriptions{
      "",
      "Text.",
      "32-bit integer.",
      "double-precision floating point.",
      "",
      "Date.",
      "Time.",
      "Timestamp.",
      "Boolean.",
      "Lookup (from a value list).",
      "Multiple selection from a value list.",
      "A 64-bit integer. Not used in the properties.",
      "FILETIME (a 64-bit integer). Not used in the properties.",
      "Multi-line text.",
      "The access control list (ACL).",
  };
  // The range is tested before the array is indexed. Numbers 0 and 4 lie inside it but have empty
  // entries, so they get the same answer as -1 or 15.
  if (type < 0 || type >= static_cast<int>(kDescriptions.size()) || kDescriptions[type].empty())
    return "Unknown type (not yet set to any type).";
  return std::string(kDescriptions[type]);
}

std::string qmk_fill_text(const std::string& pattern, std::initializer_list<std::string> arguments) {
  // The explicit vector selects the other overload; passing the list on as it is would call this
  // function again without end.
  return qmk_fill_text(pattern, std::vector<std::string>(arguments));
}

std::string qmk_fill_text(const std::string& pattern, const std::vector<std::string>& arguments) {
  std::string text;
  auto next = arguments.begin();
  std::size_t from = 0;
  // The search runs over the pattern, never over the text built so far: "%s/%s" with "%s" and "b"
  // gives "%s/b". Surplus arguments are ignored.
  for (std::size_t at = pattern.find("%s"); at != std::string::npos && next != arguments.end();
       at = pattern.find("%s", from)) {
    text.append(pattern, from, at - from);
    text += *next++;
    from = at + 2;
  }
  return text + pattern.substr(from);
}

std::string qmk_utf8_prefix(const std::string& text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the cut never splits
    // a character: "añb" with count 2 stops at byte 3 and gives "añ".
    const bool starts_character = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    if (starts_character && seen++ == count) return text.substr(0, at);
  }
  return text;
}
