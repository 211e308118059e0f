#include "DbSettings.h"

#include <common/VarnFolders.h>

#include <cstdlib>

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

bool LooksLikePostgres(const std::string& text) {
  return StartsWith(text, "postgresql://") || StartsWith(text, "postgres://") ||
         text.find("dbname=") != std::string::npos || text.find("host=") != std::string::npos;
}

// The password of a URI or key=value string must not reach a log line.
std::string WithoutPassword(const std::string& connection) {
  std::string text = connection;
  if (auto scheme = text.find("://"); scheme != std::string::npos) {
    auto at = text.find('@', scheme);
    auto colon = text.find(':', scheme + 3);
    if (at != std::string::npos && colon != std::string::npos && colon < at)
      text.replace(colon + 1, at - colon - 1, "***");
  }
  if (auto key = text.find("password="); key != std::string::npos) {
    auto end = text.find(' ', key);
    text.replace(key + 9, (end == std::string::npos ? text.size() : end) - key - 9, "***");
  }
  return text;
}

}  // namespace

std::string DbSettings::Describe() const {
  if (engine == DbEngine::SQLite) return "SQLite " + sqlite_path;
  return "PostgreSQL " + WithoutPassword(postgres_connection);
}

DbSettings DefaultDbSettings() {
  DbSettings settings;
  settings.sqlite_path = GetDataFolder() + "/varn.db";
  return settings;
}

DbSettings DbSettingsFromText(const std::string& text) {
  DbSettings settings;
  if (LooksLikePostgres(text)) {
    settings.engine = DbEngine::PostgreSQL;
    settings.postgres_connection = text;
  } else {
    settings.sqlite_path = text;
  }
  return settings;
}

DbSettings DbSettingsFromEnvironment(const DbSettings& fallback) {
  const char* value = std::getenv("VARN_DB");
  if (!value || !*value) return fallback;
  DbSettings settings = DbSettingsFromText(value);
  settings.busy_timeout_ms = fallback.busy_timeout_ms;
  return settings;
}
