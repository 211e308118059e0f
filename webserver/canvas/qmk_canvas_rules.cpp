/*
 * Reads a trigger's rectangle from text and decides whether a page shows the trigger.
 */
#include "qmk_canvas_rules.h"

#include <core/job/C_Varnex_Shared_Type_DataField.h>

#include <cstdio>

std::array<int, 4> WidenedRect(const std::string& text) {
  int left = 0, top = 0, right = 0, bottom = 0;
  if (text.empty() || std::sscanf(text.c_str(), "%d,%d,%d,%d", &left, &top, &right, &bottom) != 4) return {0, 0, 0, 0};
  return {left - 2, top - 2, right + 2, bottom + 2};
}

bool TriggerShowsOnPage(bool pattern, int found_page, int rule, int page, int count) {
  // A pattern found at 0 shows on page 1, and its page rule is ignored.
  if (pattern) return found_page + 1 == page;
  return PageRuleShows(rule, page, count);
}
