#include "JobConfigMerge.h"

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>

namespace {

// The root's children whose named parameters are values of their own.
bool IsParameterList(const std::string& name) { return name == "settings" || name == "overrides"; }

std::string Printed(const pugi::xml_node& node) {
  std::ostringstream out;
  node.print(out, "", pugi::format_raw);
  return out.str();
}

// Where a value lives: the root's attribute, a child of the root (the n-th of that name), or a
// named parameter of a parameter list.
struct ValueKey {
  enum Kind { kAttribute, kChild, kParameter } kind;
  std::string name;       // attribute, child or list name
  int occurrence = 0;     // of a child
  std::string parameter;  // of a parameter

  std::string Label() const {
    if (kind == kAttribute) return "@" + name;
    if (kind == kParameter) return name + "/" + parameter;
    return occurrence ? name + "#" + std::to_string(occurrence) : name;
  }
  bool operator<(const ValueKey& other) const { return Label() < other.Label(); }
};

using Values = std::map<ValueKey, std::string>;

Values ValuesOf(const pugi::xml_node& root) {
  Values values;
  for (pugi::xml_attribute a : root.attributes()) values[{ValueKey::kAttribute, a.name()}] = a.value();
  std::map<std::string, int> seen;
  for (pugi::xml_node child : root.children()) {
    const std::string name = child.name();
    if (name.empty()) continue;
    const int occurrence = seen[name]++;
    if (IsParameterList(name) && occurrence == 0) {
      for (pugi::xml_node p : child.children("p"))
        values[{ValueKey::kParameter, name, 0, p.attribute("n").value()}] = Printed(p);
      values[{ValueKey::kChild, name, 0}] = "";  // the list itself, without its parameters
      continue;
    }
    values[{ValueKey::kChild, name, occurrence}] = Printed(child);
  }
  return values;
}

std::optional<std::string> Find(const Values& values, const ValueKey& key) {
  const auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

pugi::xml_node NthChild(const pugi::xml_node& root, const std::string& name, int occurrence) {
  for (pugi::xml_node child : root.children(name.c_str()))
    if (occurrence-- == 0) return child;
  return {};
}

pugi::xml_node Parameter(const pugi::xml_node& list, const std::string& name) {
  return list.find_child_by_attribute("p", "n", name.c_str());
}

// Puts `wanted` (may be empty: the value goes) where `current` is in `parent`.
void Replace(pugi::xml_node parent, pugi::xml_node current, const pugi::xml_node& wanted) {
  if (wanted) current ? parent.insert_copy_after(wanted, current) : parent.append_copy(wanted);
  if (current) parent.remove_child(current);
}

// A parameter new to the stored list goes after the one it follows in the session's list (first
// when it follows none), so that the list keeps the order the session gave it.
void AddInOrder(pugi::xml_node list, const pugi::xml_node& wanted) {
  const pugi::xml_node before = wanted.previous_sibling("p");
  if (!before) {
    list.prepend_copy(wanted);
    return;
  }
  const pugi::xml_node anchor = Parameter(list, before.attribute("n").value());
  anchor ? list.insert_copy_after(wanted, anchor) : list.append_copy(wanted);
}

void Apply(const ValueKey& key, const pugi::xml_node& mine, pugi::xml_node theirs) {
  switch (key.kind) {
    case ValueKey::kAttribute: {
      pugi::xml_attribute wanted = mine.attribute(key.name.c_str());
      if (!wanted) {
        theirs.remove_attribute(key.name.c_str());
        return;
      }
      pugi::xml_attribute current = theirs.attribute(key.name.c_str());
      (current ? current : theirs.append_attribute(key.name.c_str())) = wanted.value();
      return;
    }
    case ValueKey::kChild:
      if (IsParameterList(key.name) && key.occurrence == 0) {
        if (!mine.child(key.name.c_str())) theirs.remove_child(key.name.c_str());
        else if (!theirs.child(key.name.c_str())) theirs.append_child(key.name.c_str());
        return;
      }
      Replace(theirs, NthChild(theirs, key.name, key.occurrence), NthChild(mine, key.name, key.occurrence));
      return;
    case ValueKey::kParameter: {
      const pugi::xml_node wanted = Parameter(mine.child(key.name.c_str()), key.parameter);
      pugi::xml_node list = theirs.child(key.name.c_str());
      if (!list && wanted) list = theirs.append_child(key.name.c_str());
      if (!list) return;
      const pugi::xml_node current = Parameter(list, key.parameter);
      if (current || !wanted) return Replace(list, current, wanted);
      AddInOrder(list, wanted);
      return;
    }
  }
}

// The values the session changed: in `base` or `mine`, not the same in both.
std::vector<ValueKey> Changed(const Values& base, const Values& mine) {
  std::vector<ValueKey> changed;
  for (const auto& [key, value] : mine)
    if (Find(base, key) != value) changed.push_back(key);
  for (const auto& [key, value] : base)
    if (!mine.count(key)) changed.push_back(key);
  return changed;
}

}  // namespace

bool JobConfigMerge::Unchanged(const pugi::xml_node& base, const pugi::xml_node& mine) {
  return Changed(ValuesOf(base), ValuesOf(mine)).empty();
}

std::vector<std::string> JobConfigMerge::Merge(const pugi::xml_node& base, const pugi::xml_node& mine,
                                               pugi::xml_node theirs) {
  const Values base_values = ValuesOf(base), mine_values = ValuesOf(mine), their_values = ValuesOf(theirs);
  const std::vector<ValueKey> changed = Changed(base_values, mine_values);
  std::vector<std::string> conflicts;
  for (const ValueKey& key : changed) {
    const auto stored = Find(their_values, key);
    if (stored != Find(base_values, key) && stored != Find(mine_values, key)) conflicts.push_back(key.Label());
  }
  if (!conflicts.empty()) return conflicts;
  // Lists first, so that their parameters find them.
  for (const ValueKey& key : changed)
    if (key.kind != ValueKey::kParameter) Apply(key, mine, theirs);
  // Parameters in the session's order, so that each new one finds the one it follows.
  std::vector<ValueKey> parameters;
  for (const ValueKey& key : changed)
    if (key.kind == ValueKey::kParameter) parameters.push_back(key);
  const auto position = [&mine](const ValueKey& key) {
    int index = 0;
    for (pugi::xml_node p : mine.child(key.name.c_str()).children("p")) {
      if (key.parameter == p.attribute("n").value()) return index;
      ++index;
    }
    return index;
  };
  std::stable_sort(parameters.begin(), parameters.end(),
                   [&](const ValueKey& a, const ValueKey& b) { return position(a) < position(b); });
  for (const ValueKey& key : parameters) Apply(key, mine, theirs);
  return {};
}
