/*
 * Translates the column settings of a capture table between their stored keys or flags and the
 * texts shown in the session's language. Each setting has a function for either direction, and the
 * way back compares the text with fresh translations, so both must be given the same `Translate`.
 * The functions keep no state; they differ mainly in what an unrecognised value becomes: an empty
 * text, a fixed flag, "<default>" or the value already stored.
 */
#include "XgridColumnConfigChoices.h"

namespace xgrid_column_config {
namespace {

// A row with `offered` false is left out of the choice but still translated both ways, so a column
// that already has such a type keeps its text and key.
struct Type {
  const char* key;
  const char* text;
  bool offered;
};
const Type kTypes[] = {{"string", "Alfanumérico", true}, {"number", "Numérico", true},
                       {"amount", "Importe", true},      {"date", "Fecha", true},
                       {"optionlist", "Lista", true},    {"balance", "Balance", false},
                       {"page", "Página", true},         {"nominalcode", "Código cuenta", false},
                       {"custom", "Personalizado", true}};

}  // namespace

// The items skip rows of kTypes, so a position in this list is not a position in the table; go
// back through TypeKey, by text.
std::vector<std::string> TypeItems(const Translate& tr) {
  std::vector<std::string> items;
  for (const Type& type : kTypes)
    if (type.offered) items.push_back(tr(type.text));
  return items;
}

std::string TypeText(const std::string& key, const Translate& tr) {
  for (const Type& type : kTypes)
    if (key == type.key) return tr(type.text);
  return "";
}

// Goes through the table in order, so two types whose translations were equal would both come back
// as the earlier one.
std::string TypeKey(const std::string& text, const Translate& tr) {
  for (const Type& type : kTypes)
    if (text == tr(type.text)) return type.key;
  return "";
}

// An empty flag shows "Si" here, whereas CarriageReturnOverrideText shows "<default>" for it: a
// column has nothing further to fall back on, an override has the column.
std::string CarriageReturnText(const std::string& flag, const Translate& tr) { return tr(flag == "0" ? "No" : "Si"); }

std::string CarriageReturnOverrideText(const std::string& flag, const Translate& tr) {
  if (flag == "1") return tr("Si");
  if (flag == "0") return tr("No");
  // kDefault is not translated: the same text is shown and stored, so it comes back unchanged in
  // any language.
  return kDefault;
}

// An empty or unknown text becomes "0", so call this only with a real choice; unlike ReadOnlyFlag
// it has no stored value to keep.
std::string CarriageReturnFlag(const std::string& text, const Translate& tr) { return text == tr("Si") ? "1" : "0"; }

std::string CarriageReturnOverrideFlag(const std::string& text, const Translate& tr) {
  if (text == tr("Si")) return "1";
  if (text == tr("No")) return "0";
  return kDefault;
}

// With `stored` "1", an empty text gives "1" and "No" gives "0"; a choice left blank therefore
// changes nothing.
std::string ReadOnlyFlag(const std::string& text, const std::string& stored, const Translate& tr) {
  if (text == tr("Si")) return "1";
  if (text == tr("No")) return "0";
  return stored;
}

// Built on the first call and shared afterwards. The texts take no `Translate` because they are
// stored as shown; rewording one would make it differ from the entries already stored.
const std::vector<std::string>& Functions() {
  static const std::vector<std::string> functions = {"Do nothing",
                                                     "CopyColumn(ColumnName)",
                                                     "Get_LastLine_Of_Column(ColumnName)",
                                                     "Get_FirstLine_Of_Column(ColumnName)",
                                                     "Get_Line_Of_Column(ColumnName,LineNo)",
                                                     "Cut_LastLine_Of_Column(ColumnName)",
                                                     "Cut_FirstLine_Of_Column(ColumnName)",
                                                     "Cut_Line_Of_Column(ColumnName,LineNo)",
                                                     "Cut_Left(ColumnName,Chars)",
                                                     "Cut_Left_Reference(ColumnName,reference string)",
                                                     "Cut_Left_Word(ColumnName)",
                                                     "Cut_Right(ColumnName,Chars)",
                                                     "Cut_Right_Word(ColumnName)",
                                                     "Cut_From_RegExp_ToEnd(ColumnName,RegExp)",
                                                     "Cut_Text_AndTags(SourceColumn,Start Tag|End Tag)",
                                                     "Cut_Text_Between(SourceColumn,Start Tag|End Tag)",
                                                     "Text_Between(SourceColumn,Start Tag|End Tag)",
                                                     "Word_AfterTag(SourceColumn,Tag)",
                                                     "Word_BeforeTag(SourceColumn,Tag)",
                                                     "OCR_SearchMask",
                                                     "Copy_PreviousRowValue_If_Empty",
                                                     "Search_RegExp(ColumnName,RegExp)",
                                                     "Search_RegExp_Ext(ColumnName,RegExp)",
                                                     "Copy_Line(ColumnName,Line number 1|2|-1|-2...)"};
  return functions;
}

}  // namespace xgrid_column_config
