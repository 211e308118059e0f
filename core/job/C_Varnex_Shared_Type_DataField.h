#pragma once
// The capture zone of one field in a document type: the rectangle in millimetres from the
// page's top left corner, the pages it applies to (the zone page rule), the triggers it is
// linked to with its rectangle on the type's template page, and its reading settings
// ("Charset", "Davezar", "searchmask", "regexp", "ocrenabled", "ocrengine", … as named texts).

#include <map>
#include <string>
#include <vector>

// Zone page rule: where a zone, trigger or table applies, from the 1-based page P of a
// document of `count` pages.
constexpr int kPageRuleFirst = 0;
constexpr int kPageRuleLast = 1;
constexpr int kPageRuleAny = 99999;
constexpr int kPageRuleFirstOrLast = 88888;
// 0 the first page, 1 the last, -P page P only, 99999 any page, 88888 the first or the last;
// any other number any page.
bool PageRuleShows(int rule, int page, int count);
// The rule of a zone on page P alone: 0 on the first page (a one-page document too), else -P.
int PageRuleOfPage(int page);

class C_Varnex_Shared_Type_DataField {
 public:
  std::string get_property(const std::string& key, const std::string& default_value = "") const {
    auto found = properties.find(key);
    return found == properties.end() ? default_value : found->second;
  }
  int IsOcrEnabled() const { return get_property("ocrenabled", "1") == "1"; }
  // Reading settings, as the zone's properties hold them (empty when unset).
  std::string SearchType() const { return get_property("Davezar"); }  // decimal search-type code
  std::string OcrEngine() const { return get_property("ocrengine"); }
  std::string Charset() const { return get_property("Charset"); }
  std::string CaptureLine() const { return get_property("captureline"); }
  std::string AdjustZones() const { return get_property("adjustzones"); }
  std::string AllowSpaces() const { return get_property("allowspaces"); }
  std::string AllowCarriageReturns() const { return get_property("allowcr"); }
  std::string DateFormat() const { return get_property("dateformat"); }
  // Whether the zone applies to page `page` (1-based) of a document of `count` pages.
  int ShowOnPage(int page, int count) const { return PageRuleShows(page_rule, page, count) ? 1 : 0; }
  // The first page (1-based) of a document of `count` pages that the zone applies to; 0 none.
  int FirstPageShown(int count) const;
  // The linked-trigger list: property "linkedtriggers", names separated by "|".
  std::string LinkedTriggers() const { return get_property("linkedtriggers"); }
  // The names of the linked triggers, in their order (empty names left out).
  std::vector<std::string> LinkedTriggerNames() const;

  // Settings a zone drawn in the workspace writes (the named properties above).
  void SetOcrEnabled(int enabled) { properties["ocrenabled"] = enabled ? "1" : "0"; }
  void SetSearchType(const std::string& code) { properties["Davezar"] = code; }
  void SetCharset(const std::string& charset) { properties["Charset"] = charset; }
  void SetOcrEngine(const std::string& engine) { properties["ocrengine"] = engine; }
  void SetLinkedTriggers(const std::string& list) { properties["linkedtriggers"] = list; }
  // The found position of the linked triggers when the zone was placed (millimetres):
  // "trigger_ref_x"/"trigger_ref_y" for the zone, and per trigger
  // "trigger_ref_x_<name>"/"trigger_ref_y_<name>" as the texts given. A zone placed by a
  // trigger found elsewhere moves by the difference from that trigger's own reference.
  void SetTriggerReference(float x, float y);
  void SetTriggerReferenceOf(const std::string& trigger, const std::string& x, const std::string& y);
  // The shift from the reference ("trigger_shift_x"/"trigger_shift_y"), cleared to 0.
  void ClearTriggerShift();
  // The display settings of a new zone ("zone_red", "zone_green", "zone_blue", "zone_alpha").
  void SetDisplaySettings(int red, int green, int blue, int alpha);
  // 1 when the trigger's reference is kept ("trigger_ref_x_<name>"), with it in x and y.
  int TriggerReferenceOf(const std::string& trigger, float& x, float& y) const;

  std::string guid;
  std::string datafield;  // the job field it fills
  int has_zone = 0;
  float left = 0, top = 0, right = 0, bottom = 0;  // millimetres
  int page_rule = kPageRuleFirst;
  // The zone on the type's template page (millimetres), where a calibrated page maps it from.
  float template_left = 0, template_top = 0, template_right = 0, template_bottom = 0;
  std::map<std::string, std::string> properties;
};
