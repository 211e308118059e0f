#pragma once
// The named text parameters of a shipped output module or converter and their configuration
// text: <varn_component><p n="name">value</p>…</varn_component>, in the order the component
// declared its parameters (so that an unchanged configuration gives the same text). A text
// that is no such document loads as the defaults.

#include <string>
#include <utility>
#include <vector>

class ComponentParameters {
 public:
  using Defaults = std::vector<std::pair<std::string, std::string>>;

  explicit ComponentParameters(Defaults defaults);

  // Back to the defaults, then every parameter the text holds.
  void Load(const std::string& configuration);
  std::string Text() const;
  std::string Get(const std::string& name) const;
  void Set(const std::string& name, const std::string& value);
  // Removes every parameter whose name starts with `prefix` (defaults are kept).
  void EraseStartingWith(const std::string& prefix);

 private:
  Defaults defaults_;
  Defaults values_;
};
