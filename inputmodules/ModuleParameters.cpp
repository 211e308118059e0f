/*
 * Splits the text into a map once, at construction; lookups then only search the map.
 */
#include "ModuleParameters.h"

ModuleParameters::ModuleParameters(std::string_view text) {
  size_t from = 0;
  while (from <= text.size()) {
    size_t to = text.find('#', from);
    if (to == std::string_view::npos) to = text.size();
    const std::string_view item = text.substr(from, to - from);
    from = to + 1;
    const size_t equals = item.find('=');
    // Only the first "=" separates, so "folder=/a=b" stores "/a=b"; "folder=" stores an empty
    // value, which Value returns instead of the fallback.
    if (equals != std::string_view::npos) values_[std::string(item.substr(0, equals))] = item.substr(equals + 1);
  }
}

std::string ModuleParameters::Value(const std::string& name, const std::string& fallback) const {
  auto found = values_.find(name);
  return found == values_.end() ? fallback : found->second;
}
