/*
 * Holds one client's working state and gives hosts default callbacks. LoadConfigFile takes the
 * station configuration, applies its limits, locale, parameters and folders, and then connects to
 * the database. From then on db() lends connections from the pool, and _loc answers from the table
 * that LoadTranslationTable chose. Loading, saving and connecting report failure as 0 and keep or
 * trace the reason, while db() throws. The default callbacks write to the trace, keep requests in
 * members or do nothing.
 */
#include "varn_client.h"

#include <common/StationLocale.h>

#include "StationVariables.h"
#include "TranslationTable.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/DbPool.h"
#include "log/CNFLogAv.h"
#include "log/TraceLog.h"
#include "varn_patterns_man.h"

#include <common/FileUtils.h>
#include <common/TextUtils.h>

#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <mutex>

varn_client::varn_client() : installation_folder_(GetModuleFolder(nullptr) + "docroot") {}
varn_client::~varn_client() = default;

int varn_client::ConnectQMVDatabase(const DbSettings& settings) {
  try {
    pool_ = DbPool::Shared(settings);
    last_error_.clear();
    return 1;
  } catch (const DbError& e) {
    // An earlier pool is dropped too, so after a failed reconnection db() throws with this reason
    // instead of using the old database.
    pool_.reset();
    last_error_ = e.what();
    std::cerr << "varn_client: " << last_error_ << "\n";
    return 0;
  }
}

int varn_client::ConnectQMVDatabase() {
  return ConnectQMVDatabase(DbSettingsFromEnvironment(station_config_->database));
}

void varn_client::set_PROGRAM_NAME(const std::string& name) {
  program_name_ = name;
  // TraceLog is shared by the process, so the last name set by one client applies to the others as
  // well.
  TraceLog::Instance().SetProgram(name);
}

std::string varn_client::CheckPathVars(const std::string& path, int /*flag*/) const {
  static const std::vector<std::string> kFolderKeys = {"program_data_dir", "station_config_dir", "station_work_dir",
                                                       "station_log_dir", "station_hotfolders_dir"};
  std::string out;
  size_t pos = 0;
  // `pos` marks the first character not yet copied to `out`. With the log folder "/logs",
  // "100%%station_log_dir%/x" first yields the empty key between the two signs, so only "100%" is
  // copied; the search resumes at the second sign, finds the key and gives "100%/logs/x".
  for (size_t open = path.find('%'); open != std::string::npos; open = path.find('%', pos)) {
    size_t close = path.find('%', open + 1);
    if (close == std::string::npos) break;
    std::string key = path.substr(open + 1, close - open - 1);
    bool folderKey = std::find(kFolderKeys.begin(), kFolderKeys.end(), key) != kFolderKeys.end();
    std::string value = folderKey ? GetConfigValue(key) : std::string();
    out += path.substr(pos, open - pos);
    out += value.empty() ? std::string("%") : value;
    // After an unknown key only its opening sign is passed, because its closing sign may open the
    // next key.
    pos = value.empty() ? open + 1 : close + 1;
  }
  return out + path.substr(pos);
}

int varn_client::IsQMVConnected() const { return pool_ && pool_->healthy() ? 1 : 0; }

int varn_client::GetActiveCores() const {
  if (station_config_->ocr.active_cores > 0) return station_config_->ocr.active_cores;
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when the count is unknown; callers still get at least one core.
  return online > 0 ? static_cast<int>(online) : 1;
}

DbLease varn_client::db() {
  if (!pool_) throw DbError("The database is not connected" + (last_error_.empty() ? "" : ": " + last_error_));
  const std::thread::id here = std::this_thread::get_id();
  std::lock_guard lock(leases_mutex_);
  auto mine = std::find_if(leases_.begin(), leases_.end(), [here](const auto& held) { return held.first == here; });
  if (mine != leases_.end()) {
    // An entry can outlast its lease. Lock then gives nothing and the code goes on to borrow a new
    // connection.
    if (DbLease held = mine->second.Lock()) return held;
  }
  DbLease lease = pool_->Borrow();
  // Expired entries must go before the new one is added: find_if stops at the first match, so a
  // stale entry of this thread would hide the live lease and nested calls would borrow a second
  // connection.
  std::erase_if(leases_, [](const auto& held) { return held.second.expired(); });
  leases_.emplace_back(here, lease.watch());
  return lease;
}

varn_patterns_man& varn_client::patterns_man() {
  if (!patterns_man_) patterns_man_ = std::make_unique<varn_patterns_man>(*this);
  return *patterns_man_;
}

int varn_client::LoadTranslationTable(const std::string& table, const std::string& key_language) {
  CNFLogAv log(program_name_, "varn_client::LoadTranslationTable");
  // Dropped first, so that each failure below, and the key language itself, leaves _loc returning
  // its keys.
  translations_.reset();
  if (EqualNoCase(ui_language_, key_language)) return 1;
  if (!EqualNoCase(table, "QMV")) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "unknown translation table \"" + table + "\"");
    return 0;
  }
  std::string error;
  translations_ = TranslationTable::Load(ui_language_, error);
  // A language without a file also succeeds here, since it gets an empty table and not a null one.
  if (translations_) return 1;
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError, error);
  return 0;
}

std::string varn_client::_loc(const std::string& text) const {
  return translations_ ? translations_->Lookup(text) : text;
}

int varn_client::LoadConfigFile(const std::string& customdir, int /*flag*/) {
  CNFLogAv log(program_name_, "varn_client::LoadConfigFile");
  // Loaded into a local first, so a failed load leaves the configuration in use as it was.
  std::shared_ptr<const StationConfig> loaded = StationConfig::Shared(customdir, config_error_);
  if (!loaded) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, config_error_);
    return 0;
  }
  config_error_.clear();
  station_config_ = std::move(loaded);
  // Every reader of page images in this process keeps to the station's limits from now on.
  IntakeLimits::Use(station_config_->intake);
  // So are its dates: the station's locale, never the environment the program was started in.
  StationLocale::Set(station_config_->date_locale);
  // Rebuilt from the configuration's values; changes made through gparams() must be saved before
  // loading again.
  gparams_ = varn_gparams(station_config_->globals);
  // An empty path means the built-in defaults, which leave the trace and core folders as they are.
  if (!station_config_->file_path.empty()) {
    TraceLog::Instance().SetFolder(station_config_->folders.log);
    // A data folder the host has already set wins over the station's.
    if (setup_options_.data_folder.empty()) setup_options_.data_folder = station_config_->folders.data;
    ApplyStationFolders();
  }
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
             "station configuration " +
                 (station_config_->file_path.empty() ? "(defaults)" : station_config_->file_path) + ", database " +
                 DbSettingsFromEnvironment(station_config_->database).Describe());
  // A failed connection does not fail the load: the result is still 1, and callers learn of it
  // from IsQMVConnected() or last_error().
  if (!ConnectQMVDatabase()) log.syslog(__FILE__, __LINE__, CNFLogAv::kError, last_error_);
  return 1;
}

int varn_client::SaveConfigFile(const std::string& path) {
  CNFLogAv log(program_name_, "varn_client::SaveConfigFile");
  std::string target = path.empty() ? station_config_->file_path : path;
  if (target.empty()) {
    config_error_ = "The station runs on its defaults, without a configuration file to save to";
    return 0;
  }
  // Taking the changes removes them from gparams_, so a failed save has to put them back below for
  // a later try.
  std::vector<varn_gparams::Entry> changes = gparams_.take_changes();
  if (StationConfig::SaveGlobals(target, changes, config_error_)) return 1;
  gparams_.restore_changes(changes);
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError, config_error_);
  return 0;
}

// Batches live under the data folder; jobs and scratch files where the station puts them.
void varn_client::ApplyStationFolders() {
  const StationFolders& station = station_config_->folders;
  folders_.jobs_root = station.jobs;
  folders_.batches_root = station.data + "/batches";
  folders_.temp_folder = station.temp;
  folders_.hotfolder_tasks = station.hotfolders;
}

void varn_client::log_to_windows_event(int type, const std::string& text) {
  int priority = type == 1 ? LOG_ERR : type == 2 ? LOG_WARNING : LOG_INFO;
  // openlog keeps the pointer: the name must outlive every later syslog call.
  static std::string ident;
  static std::mutex ident_mutex;
  // Held until the entry is written: clients share `ident`, and another one could otherwise change
  // the name between openlog and syslog.
  std::lock_guard lock(ident_mutex);
  std::string name = service_name_.empty() ? program_name_ : service_name_;
  if (ident != name) {
    // The assignment may move the string's buffer, so openlog must follow at once with the new
    // pointer.
    ident = name;
    openlog(ident.c_str(), LOG_PID, LOG_DAEMON);
  }
  ::syslog(priority, "%s", text.c_str());
}

void varn_client::Trace(int level, const std::string& text) const {
  CNFLogAv(program_name_, "varn_client").syslog("", 0, level, text);
}

std::string varn_client::vnx_get_variable_value(const std::string& name, long /*flags*/, IVarn_outmod* /*module*/,
                                                varn_item* /*item*/) {
  std::string value;
  // The result is ignored because an unknown name leaves `value` empty, which already means no
  // value.
  StationVariableValue(*this, name, std::chrono::system_clock::now(), value);
  return value;
}

void varn_client::VBScriptPostActions() {}

void varn_client::AddStatusText(const std::string& text, int position, int total) {
  Trace(CNFLogAv::kInformation, "(" + std::to_string(position) + "/" + std::to_string(total) + ") " + text);
}

long varn_client::MsgBox(const std::string& caption, const std::string& text, long /*type*/, long /*reserved*/) {
  Trace(CNFLogAv::kInformation, "message box without a screen: " + caption + ": " + text);
  return 0;
}

long varn_client::MsgBoxTimeout(const std::string& caption, const std::string& text, long /*type*/, long /*language*/,
                                long /*milliseconds*/) {
  Trace(CNFLogAv::kInformation, "message box without a screen: " + caption + ": " + text);
  return kMsgBoxTimedOut;
}

void varn_client::UpdateUserButtonBar() {}

void varn_client::aut_field_enable(const std::string& name, int flag) {
  // Requests are appended in call order, and a repeated name adds another entry; the focus request
  // below keeps only the last name.
  pending_enable_fields.emplace_back(name, flag);
}

void varn_client::aut_field_setfocus(const std::string& name) { pending_focus_field = name; }

void varn_client::aut_field_show(const std::string& name, int flag) { pending_show_fields.emplace_back(name, flag); }

short varn_client::dlg_seloption_prepare(const std::string& /*title*/, const std::string& /*text*/) {
  selection_rows_ = 0;
  return 1;
}

std::string varn_client::dlg_seloption_show() {
  Trace(CNFLogAv::kInformation, "selection dialog without a screen: no choice");
  return {};
}

short varn_client::dlg_seloption_add_column(const std::string& /*title*/, const std::string& /*format*/) { return 1; }

// Only the count is kept, since the default dialog never returns a row.
short varn_client::dlg_seloption_add_row(const std::string& /*value*/) { return ++selection_rows_; }

void varn_client::dlg_seloption_setrowtext(short /*row*/, short /*column*/, const std::string& /*text*/) {}

void varn_client::dlg_seloption_setparam(const std::string& /*name*/, const std::string& /*value*/) {}

void varn_client::Viewer_SetThumbnailsSize(short size) { thumbnails_size_ = size; }

short varn_client::Viewer_GetThumbnailsSize() { return thumbnails_size_; }

short varn_client::show_progress(int /*minimum*/, int /*maximum*/, int /*flags*/) {
  // Clears a cancellation left from the previous run, which would otherwise stop the new one at
  // its first check.
  progress_canceled_ = false;
  return 1;
}

short varn_client::set_progress_info(const std::string& title, const std::string& text, int position, int total) {
  // Goes through the virtual AddStatusText, so a host that overrides only that one receives
  // progress too.
  AddStatusText(title.empty() ? text : title + ": " + text, position, total);
  return 1;
}

short varn_client::hide_progress() { return 1; }

short varn_client::is_progress_canceled() { return progress_canceled_ ? 1 : 0; }

short varn_client::is_working() { return working_ > 0 ? 1 : 0; }

short varn_client::set_progress_canceled() {
  progress_canceled_ = true;
  return 1;
}

void varn_client::clean_vbscript_virtual_objects() {
  // Without this, requests already applied would be applied again together with those of the next
  // script.
  pending_enable_fields.clear();
  pending_show_fields.clear();
  pending_focus_field.clear();
}
