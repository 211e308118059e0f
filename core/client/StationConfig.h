#pragma once
// The station configuration file "varn_station.xml": which database, the folders, the mail
// server and the OCR settings of this machine. Values are also readable by their station key
// ("station_admin_smtp_Server", …); secrets (passwords) are never among them.

#include "../db/DbSettings.h"
#include "../files/IntakeLimits.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class SmtpSecurity { None, StartTls, Tls };

struct MailServerSettings {
  std::string host;  // empty: no mail server configured
  int port = 25;
  SmtpSecurity security = SmtpSecurity::None;
  std::string user;
  std::string password;  // never logged or shown
  std::string sender;
  std::string sender_name;
  std::string reply_to;
  std::string default_subject;
  std::string admin_address;
};

struct OcrSettings {
  std::string engine = "tesseract";  // "tesseract" or "none"
  std::string tesseract_path;
  int timeout_full = 0;  // seconds, 0 for no limit
  int timeout_field = 0;
  int active_cores = 0;  // pages read at once by a processing server; 0: every online core
};

// The input server's mail import: a CA file trusted beside the system's roots for IMAP
// servers, and the program that turns a message's page into a PDF (empty: the project's
// "varn_html2pdf" beside the program).
struct MailImportSettings {
  std::string ca_file;
  std::string html_converter;
};

// How PDFs are rendered into page images: "true" renders them through Ghostscript, anything
// else through poppler.
struct PdfRenderSettings {
  std::string ghostscript;
};

// A named connection to an outside database that the jobs' database links use: its engine
// ("sqlite", "postgresql" or "odbc") and its connection text (an SQLite file, relative to the
// data folder; a libpq connection string; a unixODBC data source or driver string). The text
// may hold a password: it is never logged or shown.
struct OutsideDbConnection {
  std::string name;
  std::string engine;
  std::string connection;
};

struct StationFolders {
  std::string data;
  std::string jobs;
  std::string temp;
  std::string log;
  std::string hotfolders;  // the hot-folder task files ("*.hotfolder.xml"), their lock and logs
};

class StationConfig {
 public:
  static constexpr const char* kFileName = "varn_station.xml";

  // The defaults of a station without a file: SQLite in the data folder, no mail server.
  StationConfig();

  // Reads `<folder>/varn_station.xml`; `folder` empty is the data folder, where a missing file
  // means the defaults. nullopt, with the reason in `error`, for a missing file in a named
  // folder, malformed XML or a missing or malformed entry.
  static std::optional<StationConfig> Load(const std::string& folder, std::string& error);
  static std::optional<StationConfig> LoadFile(const std::string& path, std::string& error);
  // Load, once per process: later calls share the same read-only value while the file keeps
  // its time and size, so that a new session parses nothing. Failures are not kept.
  static std::shared_ptr<const StationConfig> Shared(const std::string& folder, std::string& error);
  // The defaults, one shared value for every client that has read no file.
  static std::shared_ptr<const StationConfig> Defaults();

  // Writes the global parameters `changes` into the `<globals>` of the file at `path`, under an
  // exclusive lock shared with other processes: the file is read again, each named parameter
  // is set (a new one goes last), everything else stays as it was, and the result replaces
  // the file at once. False, with the reason in `error`, when the file cannot be read or
  // written; it is then unchanged.
  static bool SaveGlobals(const std::string& path, const std::vector<std::pair<std::string, std::string>>& changes,
                          std::string& error);

  // The value of a station key as text; empty for unknown keys and secrets.
  std::string Value(const std::string& key) const;

  std::string file_path;  // empty when no file was read
  std::string station_id;
  std::string station_name;
  std::string server_id;
  std::string reverseproxy_root;
  DbSettings database;
  StationFolders folders;
  MailServerSettings mail;
  OcrSettings ocr;
  // The system-wide global parameters ("<globals><param name=… value=…/></globals>"), in file order.
  std::vector<std::pair<std::string, std::string>> globals;
  MailImportSettings mail_import;
  PdfRenderSettings pdf_render;
  // "<regional locale=…/>": the locale of the station's dates ("es_ES.UTF-8"); empty, the
  // machine's locale setting (StationLocale).
  std::string date_locale;
  // "<intake max_pixels=… max_pages=… zip_max_mb=… zip_max_entries=… zip_max_ratio=…/>": what
  // one file taken in may ask of the programs of this station (IntakeLimits).
  IntakeLimits intake;
  // "<dbconnections><connection name=… engine=… connection=…/></dbconnections>", in file order.
  std::vector<OutsideDbConnection> outside_connections;
  // The outside document transfer server has no counterpart here.
  bool dts_enabled() const { return false; }
};
