/*
 * Works out page rules, rectangles, capture settings, trigger names and link actions from plain
 * values, with no state between calls. Input that can't be read gives defaults such as zero or
 * empty text rather than an error.
 */
#include "qmk_area_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qmk_area_rules {

int ZonePageRule(int page, int count) {
  // Tested before the last page, so that page 1 of 1 gives 0 and not 1. Page 5 of 5 gives 1, and
  // page 3 of 5 gives -3.
  if (page <= 1) return 0;
  if (page == count) return 1;
  return -page;
}

int KeptPageRule(int current, int page, int count) {
  return current == 99999 || current == 88888 ? current : ZonePageRule(page, count);
}

PixelRect ParseRect(const std::string& text) {
  const size_t colon = text.find(':');
  const std::string numbers = colon == std::string::npos ? text : text.substr(colon + 1);
  PixelRect rect;
  // Reading stops at the first part that doesn't fit and the rest keep their zeros: "2:10,20,30"
  // gives left 10, top 20, right 30 and bottom 0.
  std::sscanf(numbers.c_str(), "%d,%d,%d,%d", &rect.left, &rect.top, &rect.right, &rect.bottom);
  return rect;
}

int ParseRectPage(const std::string& text) {
  int page = 0;
  if (text.find(':') != std::string::npos) std::sscanf(text.c_str(), "%d:", &page);
  return page;
}

AreaWords JoinWords(const std::vector<std::string>& texts, const std::vector<std::string>& boxes) {
  AreaWords joined;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) joined.text += ' ';
    joined.text += texts[i];
  }
  bool any = false;
  for (const std::string& box : boxes) {
    PixelRect word;
    if (std::sscanf(box.c_str(), "%d,%d,%d,%d", &word.left, &word.top, &word.right, &word.bottom) != 4) continue;
    // The first readable box is taken whole, since a union with the initial zeros would stretch to
    // the page's corner. "10,20,30,40" and "25,15,50,35" give 10,15,50,40.
    if (!any) {
      joined.rect = word;
      any = true;
      continue;
    }
    joined.rect.left = std::min(joined.rect.left, word.left);
    joined.rect.top = std::min(joined.rect.top, word.top);
    joined.rect.right = std::max(joined.rect.right, word.right);
    joined.rect.bottom = std::max(joined.rect.bottom, word.bottom);
  }
  return joined;
}

CaptureSettings CaptureByFieldType(int type_code) {
  switch (type_code) {
    case 5:
      return {"1", "123456789.,0+-"};
    case 7:
      return {"2", "123456789.,0+-"};
    case 6:
      return {"2", "1234567890"};
    case 2:
      return {"0", ""};
    default:
      return {};
  }
}

std::string NewTriggerName(const std::string& format, size_t list_size) {
  const std::string number = std::to_string(list_size + 1);
  // The mark is replaced by a text search, not by printf, so other percent signs in a translation
  // do no harm. With two triggers "OCR Trigger %d" gives "OCR Trigger 3"; a text without the mark
  // gets a space and the number at its end.
  const size_t at = format.find("%d");
  if (at == std::string::npos) return format + " " + number;
  return format.substr(0, at) + number + format.substr(at + 2);
}

// Whole names are compared, so "A" is still added to "AB|C", giving "AB|C|A". Empty entries match
// nothing. The last name has no separator after it, so its end is clamped to the list's length,
// and the next start then passes that length and ends the loop.
bool AddLinkedTrigger(std::string& list, const std::string& name) {
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find('|', start), list.size());
    if (list.compare(start, end - start, name) == 0 && end > start) return false;
    start = end + 1;
  }
  list = list.empty() ? name : list + "|" + name;
  return true;
}

std::string GridLinkAction(int mouse_mode) {
  switch (mouse_mode) {
    case 8:
      return "xgrid_start_upper_trigger";
    case 9:
      return "xgrid_start_left_trigger";
    case 10:
      return "xgrid_stop_trigger";
    case 11:
      return "xgrid_upperlimit_trigger";
    case 12:
      return "xgrid_lowerlimit_trigger";
    default:
      return "";
  }
}

}  // namespace qmk_area_rules
