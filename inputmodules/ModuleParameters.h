#pragma once
// A module's configuration or parameter text: "name=value" items joined by "#"; a later item
// of the same name wins, an item without "=" is ignored.

#include <map>
#include <string>
#include <string_view>

class ModuleParameters {
 public:
  explicit ModuleParameters(std::string_view text);
  // The value of an item, `fallback` when absent.
  std::string Value(const std::string& name, const std::string& fallback = "") const;

 private:
  std::map<std::string, std::string> values_;
};
