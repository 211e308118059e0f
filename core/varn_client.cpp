#include "varn_client.h"

#include "CNFLogAv.h"
#include "CoreFirstStart.h"
#include "TraceLog.h"
#include "TranslationTable.h"
#include "db/DbConnection.h"
#include "db/DbError.h"

#include <common/TextUtils.h>

#include <syslog.h>

#include <iostream>
#include <mutex>

varn_client::varn_client() = default;
varn_client::~varn_client() = default;

int varn_client::ConnectQMVDatabase(const DbSettings& settings) {
  try {
    connection_ = std::make_unique<DbConnection>(settings);
    last_error_.clear();
    return 1;
  } catch (const DbError& e) {
    connection_.reset();
    last_error_ = e.what();
    std::cerr << "varn_client: " << last_error_ << "\n";
    return 0;
  }
}

int varn_client::IsQMVConnected() const { return connection_ ? 1 : 0; }

DbConnection& varn_client::db() {
  if (!connection_) throw DbError("The database is not connected" + (last_error_.empty() ? "" : ": " + last_error_));
  return *connection_;
}

int varn_client::CheckQMVDatabaseVersion(std::string& error, std::string& detail, int /*flags*/,
                                         DbConnection* connection) {
  error.clear();
  detail.clear();
  try {
    CoreFirstStart::Prepare(connection ? *connection : db(), setup_options_);
    return 1;
  } catch (const DbError& e) {
    error = e.what();
    std::cerr << "varn_client::CheckQMVDatabaseVersion: " << error << "\n";
    return 0;
  }
}

int varn_client::LoadTranslationTable(const std::string& table, const std::string& key_language) {
  CNFLogAv log(program_name_, "varn_client::LoadTranslationTable");
  translations_.reset();
  if (EqualNoCase(ui_language_, key_language)) return 1;
  if (!EqualNoCase(table, "QMV")) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "unknown translation table \"" + table + "\"");
    return 0;
  }
  std::string error;
  translations_ = TranslationTable::Load(ui_language_, error);
  if (translations_) return 1;
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError, error);
  return 0;
}

std::string varn_client::_loc(const std::string& text) const {
  return translations_ ? translations_->Lookup(text) : text;
}

int varn_client::LoadConfigFile(const std::string& customdir, int /*flag*/) {
  CNFLogAv log(program_name_, "varn_client::LoadConfigFile");
  std::optional<StationConfig> loaded = StationConfig::Load(customdir, config_error_);
  if (!loaded) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, config_error_);
    return 0;
  }
  config_error_.clear();
  station_config_ = std::move(*loaded);
  if (!station_config_.file_path.empty()) TraceLog::Instance().SetFolder(station_config_.folders.log);
  DbSettings database = DbSettingsFromEnvironment(station_config_.database);
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
             "station configuration " + (station_config_.file_path.empty() ? "(defaults)" : station_config_.file_path) +
                 ", database " + database.Describe());
  if (!ConnectQMVDatabase(database)) log.syslog(__FILE__, __LINE__, CNFLogAv::kError, last_error_);
  return 1;
}

void varn_client::log_to_windows_event(int type, const std::string& text) {
  int priority = type == 1 ? LOG_ERR : type == 2 ? LOG_WARNING : LOG_INFO;
  // openlog keeps the pointer: the name must outlive every later syslog call.
  static std::string ident;
  static std::mutex ident_mutex;
  std::lock_guard lock(ident_mutex);
  std::string name = service_name_.empty() ? program_name_ : service_name_;
  if (ident != name) {
    ident = name;
    openlog(ident.c_str(), LOG_PID, LOG_DAEMON);
  }
  ::syslog(priority, "%s", text.c_str());
}
