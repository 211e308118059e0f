#pragma once
// The rows of the status page's server information, label and value, in the order of the
// program's page: the input server shows fewer rows, in an order of its own.

#include "BatchServerProfile.h"

#include <string>
#include <utility>
#include <vector>

class varn_client;

struct ServerInfoSource {
  const BatchServerProfile* profile = nullptr;
  varn_client* client = nullptr;
  std::string file_version;
  std::string app_root;
  std::string doc_root;
  std::string internal_path;
};

using ServerInfoRows = std::vector<std::pair<std::string, std::string>>;

ServerInfoRows CollectServerInfo(const ServerInfoSource& source);
// "%.04fmb" of the bytes in megabytes.
std::string MegabytesText(unsigned long long bytes);
