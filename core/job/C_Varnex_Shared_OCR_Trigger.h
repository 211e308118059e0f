#pragma once
// A trigger of a job: a text or pattern looked for in a zone of the page (millimetres),
// global or owned by one document type, with the run-time state that reading a page gives
// it (state, condition, found rectangle), which the page keeps as "trigger_stat_<name>",
// "trigger_condition_<name>" and "trigger_rect_<name>".

#include <map>
#include <string>

class C_Varnex_Shared_OCR_Trigger {
 public:
  std::string get_property(const std::string& key, const std::string& default_value = "") const {
    auto found = properties.find(key);
    return found == properties.end() ? default_value : found->second;
  }
  // Owned by a document type ("trigger_doctype_owned" "true") and which one.
  bool IsTypeOwned() const { return get_property("trigger_doctype_owned") == "true"; }
  std::string OwnerType() const { return get_property("trigger_doctype_guid"); }

  void set_state(int value) { state = value; }
  void set_condition(const std::string& text) { condition = text; }
  void set_rect(const std::string& text) { found_rect = text; }

  std::string trigger_id;
  std::string trigger_name;
  float left = 0, top = 0, right = 0, bottom = 0;  // millimetres
  // "trigger_showonpage", "trigger_area", "trigger_fuzziness" ("0".."5"), "trigger_textexist",
  // "trigger_regexpexist", "trigger_wordstart", "trigger_action", "trigger_doctype_owned",
  // "trigger_doctype_guid", "trigger_forcetype", "trigger_forcetype_guid".
  std::map<std::string, std::string> properties;

  int state = 0;
  std::string condition;
  std::string found_rect;
};
