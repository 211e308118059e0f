#pragma once
// The core library's client context, one per browser session or server loop: it holds the
// process's pool of system database connections and the values the core keeps per client.
// Hosts derive from it.

#include "../db/DbLease.h"
#include "../db/DbSettings.h"
#include "CoreFolders.h"
#include "CoreSetupOptions.h"
#include "StationConfig.h"
#include "varn_gparams.h"

#include <common/GuidString.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class C_Varnex_Batch;
class CScripter;
class DbConnection;
class DbPool;
class IVarn_outmod;
class OutsideDb;
class ScriptBatch;
class ScriptDocument;
class TranslationTable;
class varn_item;
class varn_patterns_man;

class varn_client {
 public:
  varn_client();
  virtual ~varn_client();
  varn_client(const varn_client&) = delete;
  varn_client& operator=(const varn_client&) = delete;

  // Takes the process's pool of connections to the system database, opening it when no
  // client holds it yet; nonzero on success, else the reason is in last_error().
  int ConnectQMVDatabase(const DbSettings& settings);
  // The same with the station's database (VARN_DB overrides it).
  int ConnectQMVDatabase();
  // Nonzero while the pool is there and its last attempt to open a connection succeeded.
  int IsQMVConnected() const;
  // Nonzero when the database fits this program: an empty or older schema is brought up to
  // date (and an empty database gets its first administrator); a newer one is refused with
  // the reason in `error`, and nothing is written. `connection` may name another connection.
  int CheckQMVDatabaseVersion(std::string& error, std::string& detail, int flags = 0,
                              DbConnection* connection = nullptr);

  // A connection lent from the pool for one call or transaction; throws DbError when there is
  // no pool or no connection can be had. While a lease of this client is held on the calling
  // thread, every further db() there shares it, so that nested calls and a transaction's
  // statements use one connection and a client never waits on the pool for a second one.
  DbLease db();

  const std::string& last_error() const { return last_error_; }
  // The client's pattern manager (patterns and entities), on this client's connection.
  varn_patterns_man& patterns_man();
  const std::string& cloud_directory() const { return cloud_directory_; }
  void set_cloud_directory(const std::string& folder) { cloud_directory_ = folder; }
  const std::string& current_user_id() const { return current_user_id_; }
  void set_current_user_id(const std::string& id) { current_user_id_ = id; }
  CoreSetupOptions& setup_options() { return setup_options_; }

  // Service and program names: the program's file name names its trace log file.
  void set_SERVICE_NAME(const std::string& name) { service_name_ = name; }
  const std::string& get_SERVICE_NAME() const { return service_name_; }
  // Also names the log of lines written outside a client.
  void set_PROGRAM_NAME(const std::string& name);
  const std::string& get_PROGRAM_NAME() const { return program_name_; }
  // The servers' name for set_PROGRAM_NAME: the program file names the log file.
  void set_LOG_FILE(const std::string& name) { set_PROGRAM_NAME(name); }

  // Reads the station configuration from `customdir` (empty: the data folder) and connects to
  // its database (VARN_DB overrides it). Zero for a missing or malformed file, with the
  // reason in config_error() and the trace; the station keeps its defaults and no
  // connection is made then. The flag is kept for callers and not used.
  int LoadConfigFile(const std::string& customdir, int flag);
  const StationConfig& station_config() const { return *station_config_; }
  // The station's OCR engine ("OCR_engine_type"), which new capture zones read with.
  const std::string& OcrEngineType() const { return station_config_->ocr.engine; }
  // How many pages a processing run reads at once: the station's "active_cores" setting, or
  // the online cores when it is 0.
  int GetActiveCores() const;
  // The process's name as the core records it in processing marks ("Varn_proc_server").
  void SetCurProcessName(const std::string& name) { cur_process_name_ = name; }
  const std::string& GetCurProcessName() const { return cur_process_name_; }
  const std::string& config_error() const { return config_error_; }
  // The system-wide global parameters, read with the station configuration.
  varn_gparams& gparams() { return gparams_; }
  const varn_gparams& gparams() const { return gparams_; }
  // Writes the global parameters changed through this client into the configuration file
  // `path` (empty: the one the station was read from), keeping what other clients wrote there
  // (StationConfig::SaveGlobals). Zero, with the reason in config_error() and the changes
  // kept for a later save, when there is no file or it cannot be written.
  int SaveConfigFile(const std::string& path);
  // A station value by its key ("station_admin_smtp_Server", …); never a secret.
  std::string GetConfigValue(const std::string& key) const { return station_config_->Value(key); }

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

  // Runs a job's or a field's script on the batch and document (either may be null) with
  // `host` (null: a default one); `label` names the event. 1 on success; a failure is traced
  // and reported through AddStatusText, and its reason stays in the script host.
  int RunScriptingContext(ScriptBatch* batch, CScripter* host, const std::string& source, ScriptDocument* document,
                          int flag, const std::string& label = std::string());

  // Runs `script` and then its function `procedure` with the inputs as text arguments in a
  // fresh sandbox under the script limits; its results, as texts, go to `outputs`. `context`
  // names the run in the trace and in errors. 1 on success, else 0 with the reason in `error`.
  int RunVBScriptProc(const std::string& script, const std::string& procedure, const std::string& context,
                      const std::vector<std::string>& inputs, std::vector<std::string>& outputs, std::string& error);

  // Dates of the data-entry fields: the pattern typed dates are read and shown by
  // ("dd/MM/yyyy" by default; "system" is the locale's) and the years accepted
  // (1900..2099 by default).
  const std::string& getDateFormat() const { return date_format_; }
  void setDateFormat(const std::string& pattern) { date_format_ = pattern; }
  int GetDateMinYear() const { return date_min_year_; }
  int GetDateMaxYear() const { return date_max_year_; }
  void SetDateYears(int min_year, int max_year) {
    date_min_year_ = min_year;
    date_max_year_ = max_year;
  }

  // The folder of the static web files (style sheets, icons) whose links get versions;
  // by default "docroot" beside the program.
  const std::string& GetInstallationFolder() const { return installation_folder_; }
  void SetInstallationFolder(const std::string& folder) { installation_folder_ = folder; }

  // The path with each "%key%" of a station folder key ("%program_data_dir%",
  // "%station_config_dir%", "%station_work_dir%", "%station_log_dir%") replaced by the
  // folder; other "%" texts stay as they are. The flag is kept for callers.
  std::string CheckPathVars(const std::string& path, int flag) const;

  // The text with the core's variables replaced (docs/core.md lists them): date and time
  // parts, the computer, the current user, and with a batch or a document their names and
  // field values. Any other "%name%" is asked of vnx_get_variable_value and stays when that
  // gives nothing.
  std::string ParseVarnString(const std::string& text, C_Varnex_Batch* batch, varn_item* item);
  // One mail to the station's administrator address ("admin_address" of the mail settings).
  // 1 when the server accepted it; 0 with the reason in `error`.
  int SendSmtpEmailToAdmin(const std::string& subject, const std::string& body, std::string& error);
  // Host callbacks, called on the thread that runs the core operation. The defaults suit a
  // program without a screen: texts go to the trace, nobody answers questions.
  virtual std::string vnx_get_variable_value(const std::string& name, long flags, IVarn_outmod* module,
                                             varn_item* item);
  virtual void VBScriptPostActions();
  virtual void AddStatusText(const std::string& text, int position, int total);
  // Answers with the Windows message-box codes (1 Ok … 7 No); 0 for no answer.
  virtual long MsgBox(const std::string& caption, const std::string& text, long type, long reserved);
  // kMsgBoxTimedOut when the time ran out without an answer.
  virtual long MsgBoxTimeout(const std::string& caption, const std::string& text, long type, long language,
                             long milliseconds);
  virtual void UpdateUserButtonBar();
  // Field requests are kept in the pending members below for the data-entry form.
  virtual void aut_field_enable(const std::string& name, int flag);
  virtual void aut_field_setfocus(const std::string& name);
  virtual void aut_field_show(const std::string& name, int flag);
  virtual short dlg_seloption_prepare(const std::string& title, const std::string& text);
  // The chosen row's value; empty for no choice.
  virtual std::string dlg_seloption_show();
  virtual short dlg_seloption_add_column(const std::string& title, const std::string& format);
  // The new row's number, counted from 1 since the last prepare.
  virtual short dlg_seloption_add_row(const std::string& value);
  virtual void dlg_seloption_setrowtext(short row, short column, const std::string& text);
  virtual void dlg_seloption_setparam(const std::string& name, const std::string& value);
  virtual void Viewer_SetThumbnailsSize(short size);
  virtual short Viewer_GetThumbnailsSize();
  virtual short show_progress(int minimum, int maximum, int flags);
  virtual short set_progress_info(const std::string& title, const std::string& text, int position, int total);
  virtual short hide_progress();
  virtual short is_progress_canceled();
  virtual short is_working();
  virtual short set_progress_canceled();

  static constexpr long kMsgBoxTimedOut = 32000;

  // Empties the three field requests once the form has applied them.
  void clean_vbscript_virtual_objects();
  std::vector<std::pair<std::string, int>> pending_enable_fields;
  std::vector<std::pair<std::string, int>> pending_show_fields;
  std::string pending_focus_field;

  // The batch the client works on for value lists (set by the callers that read them).
  C_Varnex_Batch* batch = nullptr;
  // Value and alias pairs per index-field name that the value suggestions of the field list
  // instead of the field's value list; the data-entry form drops a field's entry when the
  // field loses the focus.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> pair_cache;

 private:
  void Trace(int level, const std::string& text) const;
  void ApplyStationFolders();

  std::shared_ptr<DbPool> pool_;
  // The leases this client holds now, by the thread that borrowed each.
  std::mutex leases_mutex_;
  std::vector<std::pair<std::thread::id, DbLease::Watch>> leases_;
  std::unique_ptr<varn_patterns_man> patterns_man_;
  std::string last_error_;
  std::string cloud_directory_;
  std::string current_user_id_;
  CoreSetupOptions setup_options_;
  // Read once per process and shared read-only by every client.
  std::shared_ptr<const StationConfig> station_config_ = StationConfig::Defaults();
  std::string config_error_;
  varn_gparams gparams_;
  std::string service_name_;
  std::string program_name_ = "varn";
  std::string cur_process_name_;
  std::string ui_language_ = "spanish";
  std::shared_ptr<const TranslationTable> translations_;
  std::string date_format_ = "dd/MM/yyyy";
  int date_min_year_ = 1900;
  int date_max_year_ = 2099;
  std::string installation_folder_;
  short selection_rows_ = 0;
  short thumbnails_size_ = 100;
  bool progress_canceled_ = false;
  int working_ = 0;

  // ---- Outside databases of the jobs' database links (docs/core.md) ----
 public:
  // The connection text of the station's outside connection `name`: "<engine>:<connection>",
  // or "" when the station has none of that name. It may hold a password: never show it.
  std::string GetDBDSN(const std::string& name) const;
  // Opens the outside database of a connection text; null when it cannot be opened (the reason
  // in the trace). User and password, when given, are added to the text for the engine.
  std::unique_ptr<OutsideDb> OpenAdoDBConnection(const std::string& dsn, const std::string& user,
                                                 const std::string& password);
  // Closes an outside connection (null is allowed).
  void CloseAdoDBConnection(std::unique_ptr<OutsideDb>& connection);
  // An identifier (table, schema or column) quoted for the connection's engine.
  std::string sqli(const OutsideDb& connection, const std::string& identifier) const;

  // ---- Jobs and batches ----
 public:
  // Where jobs, batches and scratch files live; the station configuration fills it.
  CoreFolders& folders() { return folders_; }
  // Who holds the batches this client checks out: one id per client (session or server loop).
  const std::string& lock_owner() const { return lock_owner_; }
  void set_lock_owner(const std::string& owner) { lock_owner_ = owner; }

 private:
  CoreFolders folders_ = DefaultCoreFolders();
  std::string lock_owner_ = NewGuidString();
};
