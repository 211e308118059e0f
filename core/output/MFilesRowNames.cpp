/*
 * Builds the text forms used as parameter names and takes them apart again, so both directions
 * have to change together.
 */
#include "MFilesRowNames.h"

#include "ParameterListModule.h"

namespace MFilesRowNames {

std::string ItemText(long id, const std::string& name) { return "[" + std::to_string(id) + "]" + name; }

long ClassId(const std::string& class_text) {
  const size_t close = class_text.find(']');
  if (close == std::string::npos) return -1;
  // For "[12]Invoice" the bracket is at 3 and two characters, "12", are read. A bracket at 0 is
  // handled apart because close - 1 would wrap around.
  return close == 0 ? 0 : ParameterListModule::LenientNumber(class_text.substr(1, close - 1));
}

std::string Parameter(const std::string& class_text, const std::string& aspect, const std::string& label) {
  return class_text + "|" + aspect + "|" + label;
}

std::string OwnerLabel(const std::string& owner_type_name) { return "Owner (" + owner_type_name + ")"; }

std::string EntryName(long position) { return kEntryPrefix + std::to_string(position); }

Entry SplitEntry(const std::string& entry) {
  const size_t first = entry.find('|');
  if (first == std::string::npos) return {"", entry};
  // "[12]Invoice|x|Date" gives "[12]Invoice" and "Date", and the middle part is dropped.
  return {entry.substr(0, first), entry.substr(entry.rfind('|') + 1)};
}

}  // namespace MFilesRowNames
