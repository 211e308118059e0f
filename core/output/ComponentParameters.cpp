/*
 * Holds an ordered list of names and values beside the defaults it began with, and turns that list
 * into XML text and back. Load feeds each stored entry through Set, so known names change in place
 * and new ones go to the end. Text then writes the list in that same order.
 */
#include "ComponentParameters.h"

#include <pugixml.hpp>

#include <algorithm>
#include <sstream>

namespace {

constexpr const char* kRoot = "varn_component";

}  // namespace

// values_ is copied from defaults_, which therefore has to stay declared first in the class.
ComponentParameters::ComponentParameters(Defaults defaults) : defaults_(std::move(defaults)), values_(defaults_) {}

void ComponentParameters::Load(const std::string& configuration) {
  // Reset first, so nothing from an earlier load remains when the new text is empty or doesn't
  // parse.
  values_ = defaults_;
  pugi::xml_document doc;
  if (configuration.empty() || !doc.load_string(configuration.c_str())) return;
  for (pugi::xml_node p : doc.child(kRoot).children("p")) Set(p.attribute("n").value(), p.text().get());
}

std::string ComponentParameters::Text() const {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child(kRoot);
  for (const auto& [name, value] : values_) {
    pugi::xml_node p = root.append_child("p");
    p.append_attribute("n") = name.c_str();
    p.text() = value.c_str();
  }
  std::ostringstream text;
  doc.save(text, "", pugi::format_raw | pugi::format_no_declaration);
  return text.str();
}

std::string ComponentParameters::Get(const std::string& name) const {
  auto found = std::find_if(values_.begin(), values_.end(), [&](const auto& value) { return value.first == name; });
  return found == values_.end() ? "" : found->second;
}

void ComponentParameters::Set(const std::string& name, const std::string& value) {
  // This also drops a stored entry that has no "n" attribute, since its name reads as empty.
  if (name.empty()) return;
  auto found = std::find_if(values_.begin(), values_.end(), [&](const auto& entry) { return entry.first == name; });
  if (found == values_.end())
    values_.emplace_back(name, value);
  else
    found->second = value;
}

void ComponentParameters::EraseStartingWith(const std::string& prefix) {
  std::erase_if(values_, [&](const auto& entry) {
    const bool is_default =
        std::any_of(defaults_.begin(), defaults_.end(), [&](const auto& d) { return d.first == entry.first; });
    // With a default "a1" and an added "a2", the prefix "a" removes only "a2"; "a1" keeps its
    // current value.
    return !is_default && entry.first.rfind(prefix, 0) == 0;
  });
}
