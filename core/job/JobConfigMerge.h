#pragma once
// Merging a session's changes of a job configuration into what is stored now, so that two
// people editing one job never undo each other's work. The configuration is cut into values:
// each attribute of the root element, each child element of the root, and inside "settings"
// and "overrides" each named parameter <p n="…">. A value this session changed since it
// loaded the job (`base` → `mine`) is written over the stored one (`theirs`), every other
// value stays as stored. When another session stored a different value meanwhile for one the
// session changed, nothing is merged.

#include <pugixml.hpp>

#include <string>
#include <vector>

class JobConfigMerge {
 public:
  // `theirs` becomes the merged configuration; returns the values in conflict (their names,
  // "description", "@name", "settings/input_base_name" …), with `theirs` left as it was
  // when there is any.
  static std::vector<std::string> Merge(const pugi::xml_node& base, const pugi::xml_node& mine, pugi::xml_node theirs);
  // True when the session changed no value at all.
  static bool Unchanged(const pugi::xml_node& base, const pugi::xml_node& mine);
};
