#include "UnsentPages.h"

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool MakePrivateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return false;
  ::chmod(folder.c_str(), S_IRWXU);
  return fs::is_directory(folder, error);
}

// A rename, or a copy and a removal across file systems; false when the page is still only
// where it was.
bool MovePage(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (!error) return true;
  if (!fs::copy_file(from, to, fs::copy_options::none, error) || error) return false;
  fs::remove(from, error);
  return true;
}

}  // namespace

std::string KeepPageAside(const std::string& folder, const std::string& sessionId, int pageNumber,
                          const std::string& path) {
  const fs::path source(path);
  const fs::path target =
      fs::path(folder) / (sessionId + "-" + std::to_string(pageNumber) + "-" + source.filename().string());
  if (!MakePrivateFolder(folder) || !MovePage(source, target)) return path;
  return target.string();
}
