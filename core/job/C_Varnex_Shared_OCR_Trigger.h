#pragma once
// A trigger of a job: a text or pattern looked for in a zone of the page (millimetres),
// global or owned by one document type, with the run-time state that reading a page gives
// it (state, condition, found rectangle, pattern data rectangle, found position and page),
// which the page keeps as "trigger_stat_<name>", "trigger_condition_<name>",
// "trigger_rect_<name>", "pat_dt_rect_<name>" and the document as "trigger_page_<name>".

#include "../ocr/pat_res_candidate.h"

#include <map>
#include <string>
#include <vector>

class C_Varnex_Shared_OCR_Trigger {
 public:
  std::string get_property(const std::string& key, const std::string& default_value = "") const {
    auto found = properties.find(key);
    return found == properties.end() ? default_value : found->second;
  }
  // Owned by a document type ("trigger_doctype_owned" "true") and which one.
  bool IsTypeOwned() const { return get_property("trigger_doctype_owned") == "true"; }
  std::string OwnerType() const { return get_property("trigger_doctype_guid"); }

  // The zone page rule of the trigger ("trigger_showonpage"; any page when it has none).
  int PageRule() const;
  std::string Action() const { return get_property("trigger_action"); }
  // A pattern trigger: its condition text starts with "pat".
  bool IsPattern() const { return condition.rfind("pat", 0) == 0; }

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

  int state = 0;  // 1 found
  std::string condition;
  std::string found_rect;          // "left,top,right,bottom" in image pixels, empty when none
  std::string pat_data_rect;       // the pattern's data rectangle, same form
  float found_x = 0, found_y = 0;  // where it was found ("trigger_tx_", "trigger_ty_")
  int found_page = -1;             // 0-based page a pattern trigger was found on; -1 none
  std::string linked_field;        // the field a pattern trigger fills
  // The pattern result candidates of the document shown (load_pat_res_candidate_vector with
  // the linked field).
  std::vector<pat_res_candidate> pat_res_candidates;
};
