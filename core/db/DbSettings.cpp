#include "DbSettings.h"

#include <common/VarnFolders.h>

#include <libpq-fe.h>

#include <cstdlib>

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool LooksLikePostgres(const std::string& text) {
  return StartsWith(text, "postgresql://") || StartsWith(text, "postgres://") ||
         text.find("dbname=") != std::string::npos || text.find("host=") != std::string::npos;
}

// libpq's quoting of a key=value value: blanks, quotes and backslashes need it.
std::string QuoteConninfoValue(const std::string& value) {
  if (!value.empty() && value.find_first_of(" '\\") == std::string::npos) return value;
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

// A key=value text rebuilt from libpq's own reading of a connection text (key=value or URI),
// the password masked when asked; so every way of writing it ("password = x", quoted
// values) is caught. Empty when libpq cannot read it.
std::string Keywords(const std::string& connection, bool mask_password) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
  if (error) PQfreemem(error);
  if (!options) return "";
  std::string out;
  for (const PQconninfoOption* option = options; option->keyword; ++option) {
    if (!option->val || !*option->val) continue;
    std::string keyword = option->keyword;
    if (!out.empty()) out += ' ';
    const bool masked = mask_password && keyword == "password";
    out += keyword + "=" + (masked ? std::string("***") : QuoteConninfoValue(option->val));
  }
  PQconninfoFree(options);
  return out;
}

std::string KeywordsWithoutPassword(const std::string& connection) {
  const std::string text = Keywords(connection, true);
  return text.empty() ? "(unreadable connection text)" : text;
}

// The password of a URI (user:password@ or a password= parameter) or of a key=value text
// must not reach a log line.
std::string WithoutPassword(const std::string& connection) {
  auto scheme = connection.find("://");
  if (scheme == std::string::npos) return KeywordsWithoutPassword(connection);
  std::string text = connection;
  auto at = text.find('@', scheme);
  auto colon = text.find(':', scheme + 3);
  if (at != std::string::npos && colon != std::string::npos && colon < at)
    text.replace(colon + 1, at - colon - 1, "***");
  if (auto key = text.find("password="); key != std::string::npos) {
    auto end = text.find('&', key);
    text.replace(key + 9, (end == std::string::npos ? text.size() : end) - key - 9, "***");
  }
  return text;
}

}  // namespace

std::string DbSettings::Describe() const {
  if (engine == DbEngine::SQLite) return "SQLite " + sqlite_path;
  return "PostgreSQL " + WithoutPassword(postgres_connection);
}

// The database library reads a URI's path wrongly when the URI has no query part: it is
// given libpq's own reading of the text instead, which every libpq form gives alike.
std::string PostgresConnectText(const std::string& connection) {
  const std::string keywords = Keywords(connection, false);
  return keywords.empty() ? connection : keywords;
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
  settings.pool_size = fallback.pool_size;
  return settings;
}
