/*
 * Holds the pairs in one vector and the names of unsaved changes in another. A saver calls
 * take_changes and, if the write fails, restore_changes or revert_param.
 */
#include "varn_gparams.h"

#include <algorithm>

namespace {

template <typename Entries>
auto FindEntry(Entries& entries, const std::string& name) {
  return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == name; });
}

void RememberName(std::vector<std::string>& names, const std::string& name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

}  // namespace

int varn_gparams::get_param(const std::string& name, std::string& value, const std::string& fallback) const {
  auto found = FindEntry(entries_, name);
  value = found == entries_.end() ? fallback : found->second;
  return found == entries_.end() ? 0 : 1;
}

int varn_gparams::set_param(const std::string& name, const std::string& value) {
  auto found = FindEntry(entries_, name);
  if (found == entries_.end())
    entries_.emplace_back(name, value);
  else
    found->second = value;
  RememberName(changed_, name);
  return 1;
}

void varn_gparams::revert_param(const std::string& name, const std::string& value) {
  auto found = FindEntry(entries_, name);
  // An entry that set_param created stays in the list with this value; an unknown name adds
  // nothing.
  if (found != entries_.end()) found->second = value;
  std::erase(changed_, name);
}

std::vector<varn_gparams::Entry> varn_gparams::take_changes() {
  std::vector<Entry> changes;
  // The result of FindEntry is used unchecked, so restore_changes must only be given names that
  // have an entry.
  for (const std::string& name : changed_) changes.emplace_back(name, FindEntry(entries_, name)->second);
  changed_.clear();
  return changes;
}

void varn_gparams::restore_changes(const std::vector<Entry>& changes) {
  std::vector<std::string> names;
  for (const Entry& change : changes) names.push_back(change.first);
  // Only names come back, not the taken values: restoring A, B after B, C changed gives A, B, C,
  // with B's newer value.
  for (const std::string& name : changed_) RememberName(names, name);
  changed_ = std::move(names);
}
