/*
 * Delegates both calls to the GuidString helpers, turning SameId's bool into 1 or 0.
 */
#include "varn_ids.h"

#include <common/GuidString.h>

std::string varn_canonical_id(std::string_view id) { return NormalizeId(id); }

int varn_compare_ids(std::string_view a, std::string_view b) { return SameId(a, b) ? 1 : 0; }
