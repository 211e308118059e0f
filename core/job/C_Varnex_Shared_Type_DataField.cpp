/*
 * Decides which pages of a document a capture zone applies to, and reads and writes the zone's
 * settings held as text in its property map. Page questions all end in PageRuleShows, so a new
 * rule value is handled there alone. Trigger references are written and read back under keys that
 * end in the trigger's name.
 */
#include "C_Varnex_Shared_Type_DataField.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

bool PageRuleShows(int rule, int page, int count) {
  switch (rule) {
    case kPageRuleFirst:
      return page == 1;
    case kPageRuleLast:
      return page == count;
    case kPageRuleFirstOrLast:
      return page == 1 || page == count;
    case kPageRuleAny:
      return true;
    default:
      // Rule -3 shows on page 3 alone.
      return rule < 0 ? page == -rule : true;
  }
}

// Page 3 gives -3, while 0 or a negative page counts as the first, so the result is never a
// positive rule.
int PageRuleOfPage(int page) { return page <= 1 ? kPageRuleFirst : -page; }

int C_Varnex_Shared_Type_DataField::FirstPageShown(int count) const {
  for (int page = 1; page <= count; ++page)
    if (ShowOnPage(page, count)) return page;
  // Reached when the rule names a page past the end, such as -5 in a document of 3 pages, or when
  // count is 0.
  return 0;
}

std::vector<std::string> C_Varnex_Shared_Type_DataField::LinkedTriggerNames() const {
  std::vector<std::string> names;
  std::istringstream list(LinkedTriggers());
  std::string name;
  while (std::getline(list, name, '|'))
    if (!name.empty()) names.push_back(name);
  return names;
}

namespace {

std::string SixDecimals(float value) {
  // The longest finite float takes a sign, 39 digits, a point and 6 decimals, 47 characters, which
  // with the ending zero fills the 48.
  char text[48];
  std::snprintf(text, sizeof text, "%.06f", value);
  return text;
}

}  // namespace

void C_Varnex_Shared_Type_DataField::SetTriggerReference(float x, float y) {
  properties["trigger_ref_x"] = SixDecimals(x);
  properties["trigger_ref_y"] = SixDecimals(y);
}

void C_Varnex_Shared_Type_DataField::SetTriggerReferenceOf(const std::string& trigger, const std::string& x,
                                                           const std::string& y) {
  properties["trigger_ref_x_" + trigger] = x;
  properties["trigger_ref_y_" + trigger] = y;
}

void C_Varnex_Shared_Type_DataField::ClearTriggerShift() {
  properties["trigger_shift_x"] = "0";
  properties["trigger_shift_y"] = "0";
}

void C_Varnex_Shared_Type_DataField::SetDisplaySettings(int red, int green, int blue, int alpha) {
  properties["zone_red"] = std::to_string(red);
  properties["zone_green"] = std::to_string(green);
  properties["zone_blue"] = std::to_string(blue);
  properties["zone_alpha"] = std::to_string(alpha);
}

int C_Varnex_Shared_Type_DataField::TriggerReferenceOf(const std::string& trigger, float& x, float& y) const {
  const auto found_x = properties.find("trigger_ref_x_" + trigger);
  const auto found_y = properties.find("trigger_ref_y_" + trigger);
  // Both halves must be present; otherwise x and y keep the caller's values.
  if (found_x == properties.end() || found_y == properties.end()) return 0;
  x = std::strtof(found_x->second.c_str(), nullptr);
  y = std::strtof(found_y->second.c_str(), nullptr);
  return 1;
}
