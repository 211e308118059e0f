#pragma once
// Rich text for display: the text is parsed as XML and passed through an allow-list of
// tags and attributes (no scripts, no on* handlers, no javascript: URLs, no style with
// url()). Text that does not parse is shown escaped, as plain text.

#include <string>
#include <string_view>

namespace webui {

class XhtmlSanitizer {
 public:
  // Safe HTML for the text.
  static std::string sanitize(std::string_view xhtml);
};

}  // namespace webui
