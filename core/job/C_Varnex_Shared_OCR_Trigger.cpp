/*
 * Turns triggers into <trigger> elements and back, and keeps the lists that own them. Id, name,
 * zone and linked field travel as attributes; the other settings pass through one string map of
 * named fields. Read takes the settings it knows out of that map and leaves the rest in
 * `properties`, which Write puts back, so unknown settings survive a round trip. The run-time
 * state, such as the found rectangle and page, is not written.
 */
#include "C_Varnex_Shared_OCR_Trigger.h"

#include "db/varn_ids.h"
#include "files/XmlFields.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kShowOnPage = "trigger_showonpage";
constexpr const char* kArea = "trigger_area";
constexpr const char* kDoctypeOwned = "trigger_doctype_owned";

// The named text settings, by their keys in the file.
const std::vector<std::pair<const char*, std::string C_Varnex_Shared_OCR_Trigger::*>>& TextSettings() {
  // Write and Read both loop over this table, so a new text setting needs one entry here to be
  // both saved and loaded.
  static const std::vector<std::pair<const char*, std::string C_Varnex_Shared_OCR_Trigger::*>> settings = {
      {"trigger_fuzziness", &C_Varnex_Shared_OCR_Trigger::trigger_fuzziness},
      {"trigger_textexist", &C_Varnex_Shared_OCR_Trigger::trigger_textexist},
      {"trigger_regexpexist", &C_Varnex_Shared_OCR_Trigger::trigger_regexpexist},
      {"trigger_wordstart", &C_Varnex_Shared_OCR_Trigger::trigger_wordstart},
      {"trigger_action", &C_Varnex_Shared_OCR_Trigger::trigger_action},
      {"trigger_doctype_guid", &C_Varnex_Shared_OCR_Trigger::trigger_doctype_guid},
      {"trigger_forcetype", &C_Varnex_Shared_OCR_Trigger::trigger_forcetype},
      {"trigger_forcetype_guid", &C_Varnex_Shared_OCR_Trigger::trigger_forcetype_guid},
  };
  return settings;
}

// In the order of `trigger_zone`: index 0 is left and index 3 is bottom. Changing one without the
// other would swap the edges.
constexpr const char* kZoneAttributes[4] = {"left", "top", "right", "bottom"};

// Takes a setting out of the read map; `fallback` when the file has none.
std::string TakeSetting(std::map<std::string, std::string>& read, const char* key, const std::string& fallback) {
  auto found = read.find(key);
  if (found == read.end()) return fallback;
  std::string value = found->second;
  // Removing the entry keeps a known setting from also ending up in `properties`.
  read.erase(found);
  return value;
}

// Only empty text gives the fallback; text without a leading number gives 0, as atoi does.
int ToInt(const std::string& text, int fallback) { return text.empty() ? fallback : std::atoi(text.c_str()); }

}  // namespace

C_Varnex_Shared_OCR_Trigger::C_Varnex_Shared_OCR_Trigger(C_Varnex_Job*) {}

// The name must match exactly. A trigger without an id can be found by its name only.
bool C_Varnex_Shared_OCR_Trigger::IsCalled(const std::string& key) const {
  return trigger_name == key || (!trigger_id.empty() && varn_compare_ids(trigger_id, key));
}

int C_Varnex_Shared_OCR_Trigger::Origin() const { return ToInt(get_property("trigger_origin"), 0); }

void C_Varnex_Shared_OCR_Trigger::Write(pugi::xml_node t) const {
  t.append_attribute("id") = trigger_id.c_str();
  t.append_attribute("name") = trigger_name.c_str();
  for (size_t i = 0; i < trigger_zone.size(); ++i) t.append_attribute(kZoneAttributes[i]) = trigger_zone[i];
  t.append_attribute("linked_field") = linked_field.c_str();
  // The further settings go in first and the members after them, so a member wins over a property
  // with the same key.
  std::map<std::string, std::string> settings = properties;
  settings[kShowOnPage] = std::to_string(trigger_showonpage);
  settings[kArea] = std::to_string(trigger_area);
  settings[kDoctypeOwned] = std::to_string(trigger_doctype_owned);
  for (const auto& [key, member] : TextSettings()) settings[key] = this->*member;
  WriteXmlFields(t, "p", settings);
}

void C_Varnex_Shared_OCR_Trigger::Read(const pugi::xml_node& t) {
  trigger_id = t.attribute("id").value();
  trigger_name = t.attribute("name").value();
  for (size_t i = 0; i < trigger_zone.size(); ++i) trigger_zone[i] = t.attribute(kZoneAttributes[i]).as_float();
  linked_field = t.attribute("linked_field").value();
  std::map<std::string, std::string> read;
  ReadXmlFields(t, "p", read);
  // Missing settings fall back to a new trigger's defaults, not to what this object held before. A
  // file without "trigger_showonpage" thus gives 99999, even when the object is reused.
  const C_Varnex_Shared_OCR_Trigger defaults;
  trigger_showonpage = ToInt(TakeSetting(read, kShowOnPage, ""), defaults.trigger_showonpage);
  trigger_area = ToInt(TakeSetting(read, kArea, ""), defaults.trigger_area);
  // Files of the first form mark an owned trigger "true".
  const std::string owned = TakeSetting(read, kDoctypeOwned, "0");
  trigger_doctype_owned = owned == "true" || owned == "1" ? 1 : 0;
  for (const auto& [key, member] : TextSettings()) this->*member = TakeSetting(read, key, defaults.*member);
  // Must come after the last TakeSetting: what is left now is just what no member holds.
  properties = std::move(read);
}

void WriteTriggerList(pugi::xml_node list, const varn_trigger_list& triggers) {
  for (const auto& trigger : triggers) trigger->Write(list.append_child("trigger"));
}

void ReadTriggerList(const pugi::xml_node& list, varn_trigger_list& triggers) {
  // Frees the former triggers, so pointers to them taken earlier are no longer valid.
  triggers.clear();
  for (pugi::xml_node t : list.children("trigger")) {
    triggers.push_back(std::make_unique<C_Varnex_Shared_OCR_Trigger>());
    triggers.back()->Read(t);
  }
}

int RemoveTriggerFromList(varn_trigger_list& triggers, const C_Varnex_Shared_OCR_Trigger* trigger) {
  // Compares addresses, not ids or names: an equal copy of a trigger is not found.
  auto found = std::find_if(triggers.begin(), triggers.end(), [&](const auto& t) { return t.get() == trigger; });
  if (found == triggers.end()) return 0;
  triggers.erase(found);
  return 1;
}
