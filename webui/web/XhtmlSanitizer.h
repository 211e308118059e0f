#pragma once
// Rich text for display: the text is read by libxml2's HTML parser as a browser reads it
// (entities, void and unclosed elements, upper-case names) and written again through an
// allow-list of elements and attributes: no scripts, no on* handlers, no javascript:,
// vbscript: or data: URLs (data:image/ excepted), no style that could fetch anything.
// Text and attribute values come out escaped, every attribute quoted.

#include <string>
#include <string_view>

namespace webui {

class XhtmlSanitizer {
 public:
  // Safe HTML for the text.
  static std::string sanitize(std::string_view xhtml);
};

}  // namespace webui
