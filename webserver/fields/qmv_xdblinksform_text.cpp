/*
 * Fills the placeholders in a single pass, so a "%s" inside an argument stays as it is and surplus
 * arguments are ignored.
 */
#include "qmv_xdblinksform_text.h"

std::string qmv_xdblinksform_format(const std::string& format, const std::vector<std::string>& arguments) {
  std::string text;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "%s") == 0) {
      if (next < arguments.size()) text += arguments[next];
      ++next;
      ++i;
      continue;
    }
    text += format[i];
  }
  return text;
}
