#pragma once
// The rules of the master keys page that need no session: the count filter of the key list,
// the search match and the table name shown for a Zaredor-Udu event.

#include <string>
#include <vector>

// The filter box's entries (Spanish keys) with their modes: a key is listed when its number
// of linked document types is the mode (1, 2), at least it (3, 10), or anything (-1).
struct qmk_masterkeys_filter {
  const char* text;
  int mode;
};
const std::vector<qmk_masterkeys_filter>& qmk_masterkeys_filters();

// Whether a key with `types` linked document types is listed under the mode; a mode below 1
// lists every key.
bool qmk_masterkeys_listed(int mode, int types);
// Whether the key is listed for the search text (kept in lower case; empty lists every key).
bool qmk_masterkeys_found(const std::string& key, const std::string& search);
// The event's `EVENT_T1` without a leading "VARNPAT_" (only in those capitals).
std::string qmk_masterkeys_table_name(const std::string& event_table);
