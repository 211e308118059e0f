#pragma once
// Object ids (GUID text): one canonical form, 36 upper-case characters without braces.
// Every id the core stores or binds goes through varn_canonical_id.

#include <string>
#include <string_view>

// Trims blanks, drops one pair of braces and upper-cases GUID text: "{abc…}" and "ABC…" give
// the same. Ids that are not GUID text (keys such as "job\batch") keep their letters.
std::string varn_canonical_id(std::string_view id);
// Nonzero when both texts name the same id.
int varn_compare_ids(std::string_view a, std::string_view b);
