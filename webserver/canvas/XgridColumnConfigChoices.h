#pragma once
// What the capture-table column configuration offers and stores, apart from its widgets: the
// column types with their shown texts, the carriage-return and read-only choices, the custom
// functions and the override keys. Labels are the Spanish keys; `Translate` gives the
// session's text.

#include "FieldOcrChoices.h"

#include <string>
#include <vector>

namespace xgrid_column_config {

constexpr const char* kDefault = "<default>";  // an override that takes the column's own value

// The seven types the type choice offers ("Balance" and "Código cuenta" are not offered).
std::vector<std::string> TypeItems(const Translate& tr);
// The shown text of a type key; "" for a key not known.
std::string TypeText(const std::string& key, const Translate& tr);
// The key of a shown text; "" when it names no type.
std::string TypeKey(const std::string& text, const Translate& tr);

// The carriage-return removal: the column's own flag shows "Si" unless it is "0"; an
// override "1" "Si", "0" "No", anything else "<default>".
std::string CarriageReturnText(const std::string& flag, const Translate& tr);
std::string CarriageReturnOverrideText(const std::string& flag, const Translate& tr);
// Back: the column's own "Si" stores "1", anything else "0"; an override "Si" "1", "No" "0",
// anything else "<default>".
std::string CarriageReturnFlag(const std::string& text, const Translate& tr);
std::string CarriageReturnOverrideFlag(const std::string& text, const Translate& tr);
// Read-only: "Si" stores "1", "No" "0"; anything else keeps `stored`.
std::string ReadOnlyFlag(const std::string& text, const std::string& stored, const Translate& tr);

// The 24 custom functions, as stored.
const std::vector<std::string>& Functions();

}  // namespace xgrid_column_config
