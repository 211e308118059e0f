#pragma once
// The names by which the document management module keeps its property table: a type or a
// class is shown as "[<id>]<name>" (the class text), a row's parameters are
// "<class text>|<aspect>|<label>", and the ordered row list is reached through four reserved
// parameter names. The module and its settings dialog share these forms.

#include <string>

namespace MFilesRowNames {

constexpr const char* kReset = "internal_fieldsOrder_reset";
constexpr const char* kAdd = "internal_fieldsOrder_add";
constexpr const char* kCount = "internal_fieldsOrder_count";
constexpr const char* kEntryPrefix = "internal_fieldsOrderVal_";

// "[%d]%s" of the id and the name.
std::string ItemText(long id, const std::string& name);
// The decimal number between the text's first character and its first "]" (blanks and a sign
// first, the rest ignored; 0 without digits); -1 when the text has no "]".
long ClassId(const std::string& class_text);
// The parameter of one row: class text + "|" + aspect + "|" + label.
std::string Parameter(const std::string& class_text, const std::string& aspect, const std::string& label);
// The owner row group's label: "Owner (" + the owner object type's name + ")".
std::string OwnerLabel(const std::string& owner_type_name);
// "internal_fieldsOrderVal_" + position.
std::string EntryName(long position);

// A row-list entry read back: the class text before its first "|", the label after its last
// "|"; an entry without "|" has an empty class text and is all label.
struct Entry {
  std::string class_text;
  std::string label;
};
Entry SplitEntry(const std::string& entry);

}  // namespace MFilesRowNames
