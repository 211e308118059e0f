/*
 * Turns a variable name into its text for one client at one instant. StationVariableValue tries
 * the table of single clock parts first, then the names that need more work: the month's name, the
 * full timestamp, the system date and the user. The caller passes the instant, so lookups made
 * with the same `now` agree with each other. An unknown name returns 0 and leaves `value`
 * untouched.
 */
#include "StationVariables.h"

#include "db/UserAccounts.h"
#include "log/CoreLog.h"
#include "varn_client.h"

#include <common/DateUtils.h>

#include <cstdio>
#include <ctime>
#include <map>

namespace {

// The signed-in user's name as the users table holds it now; empty when it cannot be read.
std::string SignedInUserName(varn_client& client) {
  std::string name;
  // `name` is assigned only after NameOf returns, so a read that throws leaves it empty.
  CoreGuard("StationVariableValue", [&] {
    name = UserAccounts::NameOf(*client.db(), client.current_user_id());
    return 1;
  });
  return name;
}

// Indexed by tm_mon, which counts from 0: 2 gives "Marzo". The texts are also translation keys, so
// a changed spelling loses its translation.
constexpr const char* kMonthNames[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                       "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

const std::map<std::string, const char*>& ClockFormats() {
  static const std::map<std::string, const char*> formats = {
      {"station_date_DD", "%d"}, {"station_date_MM", "%m"}, {"station_date_YY", "%y"}, {"station_date_YYYY", "%Y"},
      {"station_date_HH", "%H"}, {"station_date_MI", "%M"}, {"station_date_SC", "%S"},
  };
  return formats;
}

std::string FullTimestamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char suffix[8];
  // Padded to three digits so that the fraction reads correctly: 7 ms gives ".007", not ".7".
  std::snprintf(suffix, sizeof suffix, ".%03d", static_cast<int>(millis));
  return FormatLocalTime(seconds, "%Y-%m-%d %H:%M:%S") + suffix;
}

std::string SystemDate(const varn_client& client, std::time_t seconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0: 124, 0, 5 becomes 2024, 1, 5.
  const DateValue date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return FormatDate(date, ResolveDateFormat(client.getDateFormat()));
}

}  // namespace

const std::vector<std::string>& StationVariableNames() {
  static const std::vector<std::string> names = {
      "varnex_user",     "station_date_DD",   "station_date_MM",     "station_date_Month_Name",
      "station_date_YY", "station_date_YYYY", "station_date_HH",     "station_date_MI",
      "station_date_SC", "station_date_full", "station_date_system",
  };
  return names;
}

int StationVariableValue(varn_client& client, const std::string& name, std::chrono::system_clock::time_point now,
                         std::string& value) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto clock = ClockFormats().find(name);
  if (clock != ClockFormats().end()) {
    value = FormatLocalTime(seconds, clock->second);
  } else if (name == "station_date_Month_Name") {
    std::tm local{};
    localtime_r(&seconds, &local);
    value = client._loc(kMonthNames[local.tm_mon]);
  } else if (name == "station_date_full") {
    value = FullTimestamp(now);
  } else if (name == "station_date_system") {
    value = SystemDate(client, seconds);
  } else if (name == "varnex_user") {
    // Without a user or a connection no query is tried; the name still counts as known, with an
    // empty value.
    value = client.current_user_id().empty() || !client.IsQMVConnected() ? "" : SignedInUserName(client);
  } else {
    return 0;
  }
  return 1;
}
