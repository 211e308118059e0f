#pragma once
// Helpers for item data held in std::any: the text a view shows, and the order used by
// sorting (empty first, then numbers by value, dates and date-times by time, then texts by
// their bytes).

#include "WGlobal.h"

#include <any>
#include <optional>
#include <string>

namespace webui {

// A number held as any arithmetic type (booleans as 0 and 1); none for other types.
std::optional<double> asNumber(const std::any& value);
// Text of a value: strings as they are, numbers, booleans, dates and date-times printed
// (dates in their default format); other types "".
std::string asString(const std::any& value);
// < 0, 0 or > 0, as a is ordered before, with or after b.
int compareItemValues(const std::any& a, const std::any& b);
// Items keep the edit role as the display role.
inline int storedRole(int role) { return role == ItemDataRole::Edit ? ItemDataRole::Display : role; }

}  // namespace webui
