/*
 * Picks the data and log folders from environment variables, where an empty variable counts as
 * unset; the log folder follows the data folder, home-based or fixed, unless it has an override of
 * its own.
 */
#include "VarnFolders.h"

#include <cstdlib>

namespace {

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  std::string folder(value);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string GetDataFolder() {
  if (std::string folder = FromEnvironment("VARN_DATA_DIR"); !folder.empty()) return folder;
  if (std::string home = FromEnvironment("HOME"); !home.empty()) return home + "/.local/share/varn";
  return "/var/lib/varn";
}

std::string GetLogFolder() {
  if (std::string folder = FromEnvironment("VARN_LOG_DIR"); !folder.empty()) return folder;
  return GetDataFolder() + "/log";
}
