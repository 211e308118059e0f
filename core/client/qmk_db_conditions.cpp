// The filter conditions' labels and codes, translated through the client's table.
#include <core/client/varn_client.h>
#include <core/db/qmk_db.h>

#include <utility>

namespace {

// Label (the Spanish key of the translation table) and code.
constexpr std::pair<const char*, const char*> kConditions[] = {
    {"Sea igual a", "="},
    {"Sea mayor o igual a", ">="},
    {"Sea menor o igual a", "<="},
    {"Hoy", "TODAY"},
    {"Ayer", "YESTERDAY"},
    {"Esta semana", "THISWEEK"},
    {"Semana anterior", "PREVIOUSWEEK"},
    {"Este mes", "THISMONTH"},
    {"Mes anterior", "PREVIOUSMONTH"},
    {"Empiece por", "STARTSWITH"},
    {"Contenga", "LIKE"},
    {"Sea nulo", "ISNULL"},
    {"No sea nulo", "ISNOTNULL"},
};

}  // namespace

int qmk_db::text_to_condition(const varn_client& client, std::string& text) {
  for (const auto& [label, code] : kConditions)
    if (client._loc(label) == text) {
      text = code;
      return 1;
    }
  return 0;
}

int qmk_db::condition_to_text(const varn_client& client, const std::string& code, std::string& text) {
  for (const auto& [label, stored] : kConditions)
    if (code == stored) {
      text = client._loc(label);
      return 1;
    }
  text = code;
  return 0;
}
