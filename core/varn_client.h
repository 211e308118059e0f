#pragma once
// The core library's client context, one per browser session or server loop: it holds the
// system database connection and the values the core keeps per client. Hosts derive from it.

#include "CoreSetupOptions.h"
#include "StationConfig.h"
#include "db/DbSettings.h"

#include <memory>
#include <string>

class DbConnection;
class TranslationTable;

class varn_client {
 public:
  varn_client();
  virtual ~varn_client();
  varn_client(const varn_client&) = delete;
  varn_client& operator=(const varn_client&) = delete;

  // Opens the system database; nonzero on success, else the reason is in last_error().
  int ConnectQMVDatabase(const DbSettings& settings);
  int IsQMVConnected() const;
  // Nonzero when the database fits this program: an empty or older schema is brought up to
  // date (and an empty database gets its first administrator); a newer one is refused with
  // the reason in `error`, and nothing is written. `connection` may name another connection.
  int CheckQMVDatabaseVersion(std::string& error, std::string& detail, int flags = 0,
                              DbConnection* connection = nullptr);

  // The open connection; throws DbError when there is none.
  DbConnection& db();

  const std::string& last_error() const { return last_error_; }
  const std::string& cloud_directory() const { return cloud_directory_; }
  void set_cloud_directory(const std::string& folder) { cloud_directory_ = folder; }
  const std::string& current_user_id() const { return current_user_id_; }
  void set_current_user_id(const std::string& id) { current_user_id_ = id; }
  CoreSetupOptions& setup_options() { return setup_options_; }

  // Service and program names: the program's file name names its trace log file.
  void set_SERVICE_NAME(const std::string& name) { service_name_ = name; }
  const std::string& get_SERVICE_NAME() const { return service_name_; }
  void set_PROGRAM_NAME(const std::string& name) { program_name_ = name; }
  const std::string& get_PROGRAM_NAME() const { return program_name_; }

  // Reads the station configuration from `customdir` (empty: the data folder) and connects to
  // its database (VARN_DB overrides it). Zero for a missing or malformed file, with the
  // reason in config_error() and the trace; the station keeps its defaults and no
  // connection is made then. The flag is kept for callers and not used.
  int LoadConfigFile(const std::string& customdir, int flag);
  const StationConfig& station_config() const { return station_config_; }
  const std::string& config_error() const { return config_error_; }
  // A station value by its key ("station_admin_smtp_Server", …); never a secret.
  std::string GetConfigValue(const std::string& key) const { return station_config_.Value(key); }

  // One entry in the system log under the service name; type 1 error, 2 warning, else
  // information.
  void log_to_windows_event(int type, const std::string& text);

  // Translation: the language of the user interface is set first; the table's keys are
  // texts in `key_language`, so that language needs no table. Nonzero unless the language's
  // file is unreadable or malformed; lookups then give their keys.
  void set_UI_LANGUAGE(const std::string& language) { ui_language_ = language; }
  const std::string& get_UI_LANGUAGE() const { return ui_language_; }
  int LoadTranslationTable(const std::string& table, const std::string& key_language);
  // The text in the user-interface language; the text itself when the table lacks it.
  std::string _loc(const std::string& text) const;

 private:
  std::unique_ptr<DbConnection> connection_;
  std::string last_error_;
  std::string cloud_directory_;
  std::string current_user_id_;
  CoreSetupOptions setup_options_;
  StationConfig station_config_;
  std::string config_error_;
  std::string service_name_;
  std::string program_name_ = "varn";
  std::string ui_language_ = "spanish";
  std::shared_ptr<const TranslationTable> translations_;
};
