/*
 * Gathers the label and value rows of the server information page. Values first collects
 * everything into a map by label, from the source, the client's configuration, the database and
 * the process; CollectServerInfo then picks and orders the rows by the list for the server's kind.
 * A label therefore has to be spelled alike in the map and in the lists.
 */
#include "ServerInfo.h"

#include <common/FileUtils.h>
#include <core/client/varn_client.h>
#include <core/db/qmk_db.h>
#include <platform/ProcessMemory.h>

#include <cstdio>
#include <map>

namespace {

// The order here is the order of the rows; a label without a value in the map is skipped silently.
const std::vector<std::string> kServerRows = {
    "Version",      "Machine name", "Active cores",    "Program data dir",         "appRoot",       "docRoot",
    "internalPath", "qmv_serverid", "qmv_sqlinstance", "qmv_sqlcatalog",           "dts_client",    "dts_ready",
    "dts_host",     "dts_port",     "dts_startmode",   "Memory usage (megabytes)", "qmv_input_root"};
// Leaves out the five dts rows and the memory usage, and puts qmv_sqlinstance before qmv_serverid.
const std::vector<std::string> kInputServerRows = {
    "Version",      "Machine name",    "Active cores", "Program data dir", "appRoot",       "docRoot",
    "internalPath", "qmv_sqlinstance", "qmv_serverid", "qmv_sqlcatalog",   "qmv_input_root"};

// This setting is a system parameter in the database, so without a connection the value is empty,
// though its row still appears.
std::string InputRoot(varn_client& client) {
  std::string value;
  if (client.IsQMVConnected()) qmk_db(client).qmv_sys_get_param("qmv_input_root", value, "");
  return value;
}

std::map<std::string, std::string> Values(const ServerInfoSource& source) {
  varn_client& client = *source.client;
  std::string machine;
  GetComputerNameString(machine);
  std::map<std::string, std::string> values = {
      {"Version", source.file_version},
      {"Machine name", machine},
      {"Active cores", std::to_string(client.GetActiveCores())},
      {"Program data dir", client.GetConfigValue("program_data_dir")},
      {"appRoot", source.app_root},
      {"docRoot", source.doc_root},
      {"internalPath", source.internal_path},
      {"qmv_serverid", client.GetConfigValue("qmv_serverid")},
      // The database's description, with a password in its connection masked.
      {"qmv_sqlinstance", client.GetConfigValue("qmv_sqlinstance")},
      {"qmv_sqlcatalog", client.GetConfigValue("qmv_sqlcatalog")},
      // There is no document transfer server: never used, never ready, no settings.
      {"dts_client", "FALSE"},
      {"dts_ready", "FALSE"},
      {"dts_host", ""},
      {"dts_port", ""},
      {"dts_startmode", ""},
      {"qmv_input_root", InputRoot(client)},
  };
  // Added after the map is built because the reading is optional; a missing key is what makes the
  // row disappear.
  if (std::optional<uint64_t> bytes = platform::ResidentSetBytes())
    values["Memory usage (megabytes)"] = MegabytesText(*bytes);
  return values;
}

}  // namespace

std::string MegabytesText(unsigned long long bytes) {
  char text[64];
  // Divides by 1024 twice and keeps four decimals: 1572864 bytes become "1.5000mb".
  std::snprintf(text, sizeof text, "%.04fmb", static_cast<double>(bytes) / 1024 / 1024);
  return text;
}

ServerInfoRows CollectServerInfo(const ServerInfoSource& source) {
  const std::map<std::string, std::string> values = Values(source);
  // The input server has its own list; the other two kinds share the longer one.
  const std::vector<std::string>& order =
      source.profile->kind == BatchServerKind::Input ? kInputServerRows : kServerRows;
  ServerInfoRows rows;
  for (const std::string& label : order) {
    // The memory row is left out when the counters cannot be read.
    auto found = values.find(label);
    if (found != values.end()) rows.emplace_back(label, found->second);
  }
  return rows;
}
