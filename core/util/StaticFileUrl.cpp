/*
 * Appends a version made of the file's modification second and size to its link.
 */
#include "StaticFileUrl.h"

#include <sys/stat.h>

std::string url_addLastVersionToFile(const std::string& file, const std::string& folder) {
  // The query is cut off for the lookup only: "a.css?x=1" is looked up as "a.css" and returned as
  // "a.css?x=1&v=" with the version.
  std::string path = file.substr(0, file.find_first_of("?#"));
  if (!folder.empty()) path = folder + (folder.back() == '/' ? "" : "/") + path;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return file;
  std::string version = std::to_string(info.st_mtim.tv_sec) + "-" + std::to_string(info.st_size);
  return file + (file.find('?') == std::string::npos ? "?v=" : "&v=") + version;
}
