#pragma once
// A trigger of a job: a text or pattern looked for in a zone of the page (millimetres),
// global or owned by one document type, with the run-time state that reading a page gives
// it (state, condition, found rectangle, pattern data rectangle, found position and page),
// which the page keeps as "trigger_stat_<name>", "trigger_condition_<name>",
// "trigger_rect_<name>", "pat_dt_rect_<name>" and the document as "trigger_page_<name>".

#include "pat_res_candidate.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class C_Varnex_Job;
namespace pugi {
class xml_node;
}

// Search areas of `trigger_area`: the rectangle itself, the whole page, near the word, a wide
// area around the word, the page's column.
enum varn_trigger_area {
  kTriggerAreaSelected = 0,
  kTriggerAreaPage,
  kTriggerAreaNearWord,
  kTriggerAreaWide,
  kTriggerAreaColumn
};

class C_Varnex_Shared_OCR_Trigger {
 public:
  // The fuzziness a new trigger starts with: one OCR error tolerated.
  static constexpr const char* kDefaultFuzziness = "1";

  C_Varnex_Shared_OCR_Trigger() = default;
  // The defaults of a new trigger of the job.
  explicit C_Varnex_Shared_OCR_Trigger(C_Varnex_Job* job);

  std::string get_property(const std::string& key, const std::string& default_value = "") const {
    auto found = properties.find(key);
    return found == properties.end() ? default_value : found->second;
  }
  bool IsTypeOwned() const { return trigger_doctype_owned == 1; }
  const std::string& OwnerType() const { return trigger_doctype_guid; }

  // The zone page rule of the trigger (`trigger_showonpage`).
  int PageRule() const { return trigger_showonpage; }
  const std::string& Action() const { return trigger_action; }
  // A pattern trigger: its condition text starts with "pat".
  bool IsPattern() const { return condition.rfind("pat", 0) == 0; }

  // Named `key`: by its name, or by its id.
  bool IsCalled(const std::string& key) const;
  // How it was made (setting "trigger_origin"): 0 drawn on a page, 2 from a Zaredor-Udu result.
  int Origin() const;
  void SetOrigin(int origin) { properties["trigger_origin"] = std::to_string(origin); }

  void set_state(int value) { state = value; }
  void set_condition(const std::string& text) { condition = text; }
  void set_rect(const std::string& text) { found_rect = text; }

  // The record as a <trigger> element (named settings as <p n="…">), and back.
  void Write(pugi::xml_node t) const;
  void Read(const pugi::xml_node& t);

  std::string trigger_id;
  std::string trigger_name;
  std::array<float, 4> trigger_zone{};  // left, top, right, bottom in millimetres
  int trigger_showonpage = 99999;       // page rule: 0, 1, -n, 99999, 88888
  int trigger_area = kTriggerAreaNearWord;
  std::string trigger_fuzziness = kDefaultFuzziness;  // "0".."5"
  std::string trigger_textexist;
  std::string trigger_regexpexist;
  std::string trigger_wordstart = "false";  // "true": matched at a word's start only
  std::string trigger_action = "nothing";
  int trigger_doctype_owned = 0;  // 1: owned by the type trigger_doctype_guid
  std::string trigger_doctype_guid;
  std::string trigger_forcetype = "false";  // "true": forces the type trigger_forcetype_guid
  std::string trigger_forcetype_guid;
  // Further settings kept with the trigger as they were read.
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

using varn_trigger_list = std::vector<std::unique_ptr<C_Varnex_Shared_OCR_Trigger>>;

// A list of triggers as the <trigger> children of `list`, and back (the list is replaced).
void WriteTriggerList(pugi::xml_node list, const varn_trigger_list& triggers);
void ReadTriggerList(const pugi::xml_node& list, varn_trigger_list& triggers);
// Takes the trigger out of the list and frees it; nonzero when it was there.
int RemoveTriggerFromList(varn_trigger_list& triggers, const C_Varnex_Shared_OCR_Trigger* trigger);
