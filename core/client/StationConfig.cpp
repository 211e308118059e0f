/*
 * Turns the station's XML file into a StationConfig and writes changed global parameters back.
 * LoadFile parses the document and hands its root to the Read functions, which take defaults for
 * optional entries that are absent and throw ConfigError for wrong ones; LoadFile turns that into
 * an error text. Shared puts a per-process cache in front of Load, keyed by path and checked
 * against the file's time and size. SaveGlobals edits the XML tree itself under a lock file, not a
 * StationConfig, so the parts it does not touch survive. Value offers loaded settings as text by
 * key.
 */
#include "StationConfig.h"

#include <common/FileLock.h>
#include <common/FileUtils.h>
#include <common/VarnFolders.h>

#include <pugixml.hpp>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>

namespace {

// A missing or malformed entry; the loader adds the file name.
struct ConfigError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Where(const pugi::xml_node& node, const char* attribute) {
  return std::string("<") + node.name() + "> attribute \"" + attribute + "\"";
}

// A present but empty attribute gives the empty text; the fallback is for an absent one. A null
// node has no attributes, so callers may pass a section that the file lacks.
std::string Text(const pugi::xml_node& node, const char* attribute, const std::string& fallback = {}) {
  pugi::xml_attribute found = node.attribute(attribute);
  return found ? found.value() : fallback;
}

// Absent and empty are the same error here, so callers may use front() on the result.
std::string RequiredText(const pugi::xml_node& node, const char* attribute) {
  std::string value = Text(node, attribute);
  if (value.empty()) throw ConfigError(Where(node, attribute) + " is missing");
  return value;
}

// An absent attribute gives the fallback without a range check; an empty one is an error, because
// stoi throws on it.
int Number(const pugi::xml_node& node, const char* attribute, int fallback, int low, int high) {
  pugi::xml_attribute found = node.attribute(attribute);
  if (!found) return fallback;
  std::string text = found.value();
  size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoi stops at the first character it cannot use: "12x" gives 12 with used 2 against a size of
  // 3, and is refused. Text that is no number or overflows an int leaves used at 0.
  if (used == 0 || used != text.size() || value < low || value > high)
    throw ConfigError(Where(node, attribute) + " is \"" + text + "\", not a number from " + std::to_string(low) +
                      " to " + std::to_string(high));
  return value;
}

// Unlike Number, this treats an empty attribute as absent. Ending slashes go because callers
// append "/" and a name: "/data//" becomes "/data", while "/" alone stays.
std::string Folder(const pugi::xml_node& node, const char* attribute, const std::string& fallback) {
  std::string value = Text(node, attribute);
  if (value.empty()) return fallback;
  if (value.front() != '/') throw ConfigError(Where(node, attribute) + " is \"" + value + "\", not an absolute path");
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  return value;
}

// Choices are matched by exact text, including case. Value is deduced from the fallback, so calls
// with text choices name std::string explicitly; a literal fallback would otherwise make it const
// char*.
template <typename Value>
Value OneOf(const pugi::xml_node& node, const char* attribute, Value fallback,
            const std::map<std::string, Value>& choices) {
  pugi::xml_attribute found = node.attribute(attribute);
  if (!found) return fallback;
  if (auto choice = choices.find(found.value()); choice != choices.end()) return choice->second;
  std::string names;
  for (const auto& [name, value] : choices) names += (names.empty() ? "\"" : ", \"") + name + "\"";
  throw ConfigError(Where(node, attribute) + " is \"" + found.value() + "\", not one of " + names);
}

DbSettings ReadDatabase(const pugi::xml_node& station, const std::string& data_folder) {
  pugi::xml_node node = station.child("database");
  if (!node) throw ConfigError("the <database> entry is missing");
  DbSettings settings;
  settings.engine =
      OneOf(node, "engine", DbEngine::SQLite, {{"sqlite", DbEngine::SQLite}, {"postgresql", DbEngine::PostgreSQL}});
  settings.busy_timeout_ms = Number(node, "busy_timeout_ms", settings.busy_timeout_ms, 0, 3600000);
  settings.pool_size = Number(node, "connections", settings.pool_size, 0, 1024);
  // Only the chosen engine's own entry is required: PostgreSQL returns before the path is looked
  // at.
  if (settings.engine == DbEngine::PostgreSQL) {
    settings.postgres_connection = RequiredText(node, "connection");
    return settings;
  }
  settings.sqlite_path = RequiredText(node, "path");
  if (settings.sqlite_path.front() != '/') settings.sqlite_path = data_folder + "/" + settings.sqlite_path;
  return settings;
}

std::vector<OutsideDbConnection> ReadOutsideConnections(const pugi::xml_node& station, const std::string& data_folder) {
  std::vector<OutsideDbConnection> connections;
  for (pugi::xml_node node : station.child("dbconnections").children("connection")) {
    OutsideDbConnection connection{RequiredText(node, "name"), "", RequiredText(node, "connection")};
    connection.engine = OneOf<std::string>(node, "engine", "sqlite",
                                           {{"sqlite", "sqlite"}, {"postgresql", "postgresql"}, {"odbc", "odbc"}});
    // Only SQLite text is a file path; the text of the other engines is kept as written.
    if (connection.engine == "sqlite" && connection.connection.front() != '/')
      connection.connection = data_folder + "/" + connection.connection;
    connections.push_back(std::move(connection));
  }
  return connections;
}

// The data folder is settled first because jobs, temp and hotfolders default to places below it:
// data="/srv/v" alone gives "/srv/v/jobs". The log folder has a default of its own and does not
// follow the data entry.
StationFolders ReadFolders(const pugi::xml_node& station) {
  pugi::xml_node node = station.child("folders");
  StationFolders folders;
  folders.data = Folder(node, "data", GetDataFolder());
  folders.jobs = Folder(node, "jobs", folders.data + "/jobs");
  folders.temp = Folder(node, "temp", folders.data + "/temp");
  folders.log = Folder(node, "log", GetLogFolder());
  folders.hotfolders = Folder(node, "hotfolders", folders.data + "/hotfolders");
  return folders;
}

int DefaultPort(SmtpSecurity security) {
  switch (security) {
    case SmtpSecurity::StartTls:
      return 587;
    case SmtpSecurity::Tls:
      return 465;
    case SmtpSecurity::None:
      break;
  }
  return 25;
}

IntakeLimits ReadIntake(const pugi::xml_node& station) {
  const pugi::xml_node node = station.child("intake");
  IntakeLimits limits;
  limits.max_pixels = Number(node, "max_pixels", static_cast<int>(limits.max_pixels), 1000000, 1000000000);
  limits.max_pages = Number(node, "max_pages", limits.max_pages, 1, 1000000);
  // The limit is held in bytes but written in megabytes: the default is shifted down to serve as
  // the fallback and the result is shifted back up. The widening comes before that shift, because
  // the largest entry, 1048576, makes 1099511627776 bytes, too many for an int.
  limits.zip_max_bytes =
      static_cast<long long>(Number(node, "zip_max_mb", static_cast<int>(limits.zip_max_bytes >> 20), 1, 1 << 20))
      << 20;
  limits.zip_max_entries = Number(node, "zip_max_entries", limits.zip_max_entries, 1, 10000000);
  limits.zip_max_ratio = Number(node, "zip_max_ratio", limits.zip_max_ratio, 1, 100000);
  return limits;
}

MailServerSettings ReadMail(const pugi::xml_node& station) {
  MailServerSettings mail;
  pugi::xml_node node = station.child("mail");
  // Without a mail element the host stays empty; once the element exists, host and sender are
  // required.
  if (!node) return mail;
  mail.host = RequiredText(node, "host");
  mail.security =
      OneOf(node, "security", SmtpSecurity::None,
            {{"none", SmtpSecurity::None}, {"starttls", SmtpSecurity::StartTls}, {"tls", SmtpSecurity::Tls}});
  // The security mode has to be read first, since it picks the default port: "starttls" without a
  // port gives 587.
  mail.port = Number(node, "port", DefaultPort(mail.security), 1, 65535);
  mail.sender = RequiredText(node, "sender");
  mail.user = Text(node, "user");
  mail.password = Text(node, "password");
  // The message names the attribute only, so the password does not reach the error text.
  if (!mail.password.empty() && mail.user.empty())
    throw ConfigError(Where(node, "password") + " is given without \"user\"");
  mail.sender_name = Text(node, "sender_name");
  mail.reply_to = Text(node, "reply_to");
  mail.default_subject = Text(node, "subject");
  mail.admin_address = Text(node, "admin");
  return mail;
}

OcrSettings ReadOcr(const pugi::xml_node& station) {
  OcrSettings ocr;
  pugi::xml_node node = station.child("ocr");
  ocr.engine = OneOf<std::string>(node, "engine", ocr.engine, {{"tesseract", "tesseract"}, {"none", "none"}});
  ocr.tesseract_path = Text(node, "tesseract_path");
  ocr.timeout_full = Number(node, "timeout_full", 0, 0, 86400);
  ocr.timeout_field = Number(node, "timeout_field", 0, 0, 86400);
  ocr.active_cores = Number(node, "active_cores", 0, 0, 1024);
  return ocr;
}

std::vector<std::pair<std::string, std::string>> ReadGlobals(const pugi::xml_node& station) {
  std::vector<std::pair<std::string, std::string>> globals;
  for (pugi::xml_node param : station.child("globals").children("param")) {
    std::string name = RequiredText(param, "name");
    globals.emplace_back(name, Text(param, "value"));
  }
  return globals;
}

const char* SecurityName(SmtpSecurity security) {
  switch (security) {
    case SmtpSecurity::StartTls:
      return "starttls";
    case SmtpSecurity::Tls:
      return "tls";
    case SmtpSecurity::None:
      break;
  }
  return "none";
}

}  // namespace

// Mirrors the fallbacks in ReadFolders, so a station without a file gets the same folders as one
// whose file names none; the two must change together.
StationConfig::StationConfig() {
  database = DefaultDbSettings();
  folders.data = GetDataFolder();
  folders.jobs = folders.data + "/jobs";
  folders.temp = folders.data + "/temp";
  folders.log = GetLogFolder();
  folders.hotfolders = folders.data + "/hotfolders";
}

std::optional<StationConfig> StationConfig::Load(const std::string& folder, std::string& error) {
  std::string path = (folder.empty() ? GetDataFolder() : folder) + "/" + kFileName;
  // Only the data folder may lack a file; with a named folder LoadFile runs and reports it
  // missing.
  if (folder.empty() && !FileExists(path)) return StationConfig();
  return LoadFile(path, error);
}

namespace {

// What a configuration file looked like when it was read; a change means read it again.
struct FileStamp {
  // Two stamps of a missing file are equal, which lets the defaults stay cached until a file
  // appears.
  bool exists = false;
  std::filesystem::file_time_type time;
  std::uintmax_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  std::error_code error;
  FileStamp stamp;
  stamp.time = std::filesystem::last_write_time(path, error);
  if (error) return stamp;
  stamp.size = std::filesystem::file_size(path, error);
  stamp.exists = !error;
  return stamp;
}

// The process' station configurations by file path.
class SharedStationConfigs {
 public:
  static SharedStationConfigs& Instance() {
    static SharedStationConfigs configs;
    return configs;
  }
  // The shared pointer is copied under the lock, so a caller keeps its configuration even when
  // Keep replaces the entry a moment later.
  std::shared_ptr<const StationConfig> Find(const std::string& path, const FileStamp& stamp) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(path);
    if (it == entries_.end() || !(it->second.stamp == stamp)) return nullptr;
    return it->second.config;
  }
  void Keep(const std::string& path, const FileStamp& stamp, std::shared_ptr<const StationConfig> config) {
    std::lock_guard lock(mutex_);
    entries_[path] = Entry{stamp, std::move(config)};
  }

 private:
  struct Entry {
    FileStamp stamp;
    std::shared_ptr<const StationConfig> config;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace

std::shared_ptr<const StationConfig> StationConfig::Shared(const std::string& folder, std::string& error) {
  std::string path = (folder.empty() ? GetDataFolder() : folder) + "/" + kFileName;
  // The stamp is taken before the file is read: if the file changes in between, the stored stamp
  // is the older one and the next call reads again. Taken afterwards, it could tie old content to
  // the new stamp.
  FileStamp stamp = StampOf(path);
  if (auto kept = SharedStationConfigs::Instance().Find(path, stamp)) return kept;
  // The cache's lock is not held while parsing, so two threads may both load the file; the later
  // Keep wins and each caller has a complete value.
  std::optional<StationConfig> loaded = Load(folder, error);
  if (!loaded) return nullptr;
  auto config = std::make_shared<const StationConfig>(std::move(*loaded));
  SharedStationConfigs::Instance().Keep(path, stamp, config);
  return config;
}

std::shared_ptr<const StationConfig> StationConfig::Defaults() {
  static const std::shared_ptr<const StationConfig> defaults = std::make_shared<const StationConfig>();
  return defaults;
}

std::optional<StationConfig> StationConfig::LoadFile(const std::string& path, std::string& error) {
  std::string prefix = "Station configuration " + path + ": ";
  if (!FileExists(path)) {
    error = prefix + "the file does not exist";
    return std::nullopt;
  }
  pugi::xml_document document;
  pugi::xml_parse_result parsed = document.load_file(path.c_str());
  if (!parsed) {
    error = prefix + "malformed XML at byte " + std::to_string(parsed.offset) + ": " + parsed.description();
    return std::nullopt;
  }
  pugi::xml_node station = document.child("station");
  if (!station) {
    error = prefix + "the root element is not <station>";
    return std::nullopt;
  }
  try {
    StationConfig config;
    config.file_path = path;
    config.station_id = Text(station, "id");
    config.station_name = Text(station, "name");
    config.folders = ReadFolders(station);
    // The folders must be read before this and the outside connections, which resolve relative
    // SQLite paths against the data folder.
    config.database = ReadDatabase(station, config.folders.data);
    config.mail = ReadMail(station);
    config.ocr = ReadOcr(station);
    config.globals = ReadGlobals(station);
    config.outside_connections = ReadOutsideConnections(station, config.folders.data);
    // An absent element gives a null node, so these settings are optional and end up empty.
    config.mail_import.ca_file = Text(station.child("mail_import"), "ca_file");
    config.mail_import.html_converter = Text(station.child("mail_import"), "html_converter");
    config.pdf_render.ghostscript = Text(station.child("pdf_import"), "ghostscript");
    config.date_locale = Text(station.child("regional"), "locale");
    config.intake = ReadIntake(station);
    pugi::xml_node server = station.child("server");
    config.server_id = Text(server, "id");
    config.reverseproxy_root = Text(server, "reverseproxy_root");
    return config;
  } catch (const ConfigError& e) {
    error = prefix + e.what();
    return std::nullopt;
  }
}

namespace {

// Changes the first parameter of that name or appends one at the end, so setting a new name twice
// leaves one entry with the later value.
void SetGlobal(pugi::xml_node globals, const std::string& name, const std::string& value) {
  pugi::xml_node param = globals.find_child_by_attribute("param", "name", name.c_str());
  if (!param) {
    param = globals.append_child("param");
    param.append_attribute("name") = name.c_str();
  }
  pugi::xml_attribute attribute = param.attribute("value");
  // Assigning to a null attribute would do nothing, so a parameter without a value gets the
  // attribute first.
  if (!attribute) attribute = param.append_attribute("value");
  attribute = value.c_str();
}

// Writes a temporary file beside the target and renames it into place.
bool ReplaceFile(const pugi::xml_document& document, const std::string& path, std::string& error) {
  // The temporary file lies in the target's folder because a rename replaces a file in one step
  // only within a file system; the process id keeps the names of two processes apart.
  std::string temp = path + ".tmp" + std::to_string(::getpid());
  // format_raw adds no indentation, since the file's own whitespace is already in the tree, and
  // format_no_declaration keeps a declaration from being added to a file that has none.
  if (!document.save_file(temp.c_str(), "", pugi::format_raw | pugi::format_no_declaration)) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    error = "cannot write " + temp;
    return false;
  }
  // The file may hold the database's password: the new one keeps the old one's permissions.
  std::error_code renamed;
  std::filesystem::permissions(temp, std::filesystem::status(path, renamed).permissions(), renamed);
  if (!renamed) std::filesystem::rename(temp, path, renamed);
  if (!renamed) return true;
  std::filesystem::remove(temp, renamed);
  error = "cannot replace the file: " + renamed.message();
  return false;
}

}  // namespace

bool StationConfig::SaveGlobals(const std::string& path,
                                const std::vector<std::pair<std::string, std::string>>& changes, std::string& error) {
  std::string prefix = "Station configuration " + path + ": ";
  // The lock spans both reading and replacing; without it two processes could read the same state
  // and the second would undo the first one's change. It is a separate file because the rename
  // puts a new file under the configuration's name.
  FileLock lock(path + ".lock");
  if (!lock.Locked()) {
    error = prefix + "cannot take the lock " + path + ".lock";
    return false;
  }
  pugi::xml_document document;
  // parse_full keeps comments and the declaration as nodes, and parse_ws_pcdata keeps the
  // whitespace between elements; the default parse drops these, and saving would then lose them.
  pugi::xml_parse_result parsed = document.load_file(path.c_str(), pugi::parse_full | pugi::parse_ws_pcdata);
  pugi::xml_node station = document.child("station");
  if (!parsed || !station) {
    error = prefix +
            (parsed ? "the root element is not <station>" : std::string("cannot be read: ") + parsed.description());
    return false;
  }
  pugi::xml_node globals = station.child("globals");
  if (!globals) globals = station.append_child("globals");
  for (const auto& [name, value] : changes) SetGlobal(globals, name, value);
  if (ReplaceFile(document, path, error)) return true;
  error = prefix + error;
  return false;
}

std::string StationConfig::Value(const std::string& key) const {
  // Built once per process: the functions capture nothing and take the configuration as their
  // argument, so one table serves every StationConfig. A setting added to the class cannot be
  // reached by key until it gets an entry here; the mail password has none.
  static const std::map<std::string, std::function<std::string(const StationConfig&)>> values = {
      {"current_config_file", [](const StationConfig& c) { return c.file_path; }},
      {"installation_directory", [](const StationConfig&) { return GetModuleFolder(nullptr); }},
      {"program_data_dir", [](const StationConfig& c) { return c.folders.data; }},
      {"station_id", [](const StationConfig& c) { return c.station_id; }},
      {"station_name", [](const StationConfig& c) { return c.station_name; }},
      {"station_work_dir", [](const StationConfig& c) { return c.folders.temp; }},
      {"station_config_dir", [](const StationConfig& c) { return c.folders.jobs; }},
      {"station_log_dir", [](const StationConfig& c) { return c.folders.log; }},
      {"station_hotfolders_dir", [](const StationConfig& c) { return c.folders.hotfolders; }},
      {"OCR_engine_type", [](const StationConfig& c) { return c.ocr.engine; }},
      {"OCR_active_cores", [](const StationConfig& c) { return std::to_string(c.ocr.active_cores); }},
      {"OCR_Tesseract_exe_path", [](const StationConfig& c) { return c.ocr.tesseract_path; }},
      {"OCR_timeout_full", [](const StationConfig& c) { return std::to_string(c.ocr.timeout_full); }},
      {"OCR_timeout_field", [](const StationConfig& c) { return std::to_string(c.ocr.timeout_field); }},
      {"station_admin_smtp_Server", [](const StationConfig& c) { return c.mail.host; }},
      {"station_admin_smtp_Port", [](const StationConfig& c) { return std::to_string(c.mail.port); }},
      {"station_admin_smtp_Security",
       [](const StationConfig& c) { return std::string(SecurityName(c.mail.security)); }},
      {"station_admin_smtp_User", [](const StationConfig& c) { return c.mail.user; }},
      {"station_admin_smtp_SenderName", [](const StationConfig& c) { return c.mail.sender_name; }},
      {"station_admin_smtp_SenderMail", [](const StationConfig& c) { return c.mail.sender; }},
      {"station_admin_smtp_ReplyTo", [](const StationConfig& c) { return c.mail.reply_to; }},
      {"station_admin_smtp_Def_Subject", [](const StationConfig& c) { return c.mail.default_subject; }},
      {"station_admin_mail", [](const StationConfig& c) { return c.mail.admin_address; }},
      {"station_imap_ca_file", [](const StationConfig& c) { return c.mail_import.ca_file; }},
      {"station_html_converter", [](const StationConfig& c) { return c.mail_import.html_converter; }},
      {"station_pdf_ghostscript", [](const StationConfig& c) { return c.pdf_render.ghostscript; }},
      {"qmv_serverid", [](const StationConfig& c) { return c.server_id; }},
      {"qmv_reverseproxy_root", [](const StationConfig& c) { return c.reverseproxy_root; }},
      {"qmv_provider",
       [](const StationConfig& c) {
         // An engine other than SQLite reads as "postgresql", so a third engine would need its own
         // case here.
         return std::string(c.database.engine == DbEngine::SQLite ? "sqlite" : "postgresql");
       }},
      // The description masks a password inside the connection string.
      {"qmv_sqlinstance", [](const StationConfig& c) { return c.database.Describe(); }},
  };
  auto found = values.find(key);
  // An unknown key and a text setting left empty give the same result, so callers cannot tell them
  // apart; number settings give digits, such as "0".
  return found == values.end() ? std::string() : found->second(*this);
}
