/*
 * Reports failures through return values, catching the exceptions of the atomic copy that
 * MoveFileSafe falls back on.
 */
#include "FileMoves.h"

#include "AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

int MoveFileSafe(const std::string& source, const std::string& destination) {
  std::error_code error;
  // rename() would silently replace an existing file, so the destination is checked first.
  if (std::filesystem::exists(destination, error)) return 0;
  if (std::rename(source.c_str(), destination.c_str()) == 0) return 1;
  // Only EXDEV, meaning two different file systems, is worth a copy; other errors leave the source
  // in place.
  if (errno != EXDEV) return 0;
  try {
    CopyFileAtomically(source, destination);
  } catch (const std::exception&) {
    return 0;
  }
  if (!std::filesystem::remove(source, error)) {
    std::filesystem::remove(destination, error);  // the source stays the only copy
    return 0;
  }
  return 1;
}

std::string MakeTempFileName(const std::string& folder, const std::string& prefix, const std::string& extension) {
  std::string pattern = folder + "/" + prefix + "XXXXXX" + extension;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemps needs the suffix length to find the XXXXXX before the extension, and rewrites those
  // letters in the buffer.
  int fd = mkstemps(name.data(), static_cast<int>(extension.size()));
  if (fd < 0) return "";
  // The empty file stays on disk, which keeps its name taken.
  close(fd);
  return name.data();
}

int GetLastWriteTime(const std::string& path, std::tm& when) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return 0;
  std::time_t seconds = info.st_mtime;
  return localtime_r(&seconds, &when) ? 1 : 0;
}
