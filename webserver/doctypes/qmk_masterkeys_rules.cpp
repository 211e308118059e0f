/*
 * Decides which master keys a list shows, by type count and by search text, and shortens event
 * table names for display.
 */
#include "qmk_masterkeys_rules.h"

#include <common/TextUtils.h>

namespace {
constexpr const char* kPatternTablePrefix = "VARNPAT_";
}

const std::vector<qmk_masterkeys_filter>& qmk_masterkeys_filters() {
  static const std::vector<qmk_masterkeys_filter> filters = {{"Ver todas las claves", -1},
                                                             {"Claves con 1 tipo", 1},
                                                             {"Claves con 2 tipos", 2},
                                                             {"Claves con 3 tipos o más", 3},
                                                             {"Claves con 10 tipos o más", 10}};
  return filters;
}

// Modes 1 and 2 are exact, from 3 on a mode is a minimum: 5 types pass mode 3, but 3 types fail
// mode 2.
bool qmk_masterkeys_listed(int mode, int types) {
  if (mode < 1) return true;
  if (mode >= 3) return types >= mode;
  return types == mode;
}

bool qmk_masterkeys_found(const std::string& key, const std::string& search) {
  return search.empty() || ToLowerAscii(key).find(search) != std::string::npos;
}

// Only a prefix at the very start is cut: "VARNPAT_ORDERS" gives "ORDERS".
std::string qmk_masterkeys_table_name(const std::string& event_table) {
  const std::string prefix = kPatternTablePrefix;
  return event_table.rfind(prefix, 0) == 0 ? event_table.substr(prefix.size()) : event_table;
}
