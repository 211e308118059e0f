#include "ZipUnpack.h"

#include <minizip/unzip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};

// Writes the current entry; false when it cannot be read whole (a damaged entry).
bool WriteEntry(unzFile zip, const std::filesystem::path& target, std::string& error) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    error = "cannot open the entry";
    return false;
  }
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(64 * 1024);
  int got = 0;
  while ((got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
    out.write(buffer.data(), got);
  // unzCloseCurrentFile checks the CRC once the entry was read to its end.
  const int closed = unzCloseCurrentFile(zip);
  out.close();
  if (got < 0 || closed != UNZ_OK || !out) {
    error = "the entry is damaged";
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    return false;
  }
  return true;
}

}  // namespace

bool IsSafeZipEntryName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find(':') != std::string::npos)
    return false;
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return false;
  return true;
}

bool UnpackZip(const std::string& zip_path, const std::string& folder,
               const std::function<void(const std::string& name)>& on_entry, std::string& error) {
  std::unique_ptr<void, ZipCloser> zip(unzOpen64(zip_path.c_str()));
  if (!zip) {
    error = "not a zip archive";
    return false;
  }
  for (int at = unzGoToFirstFile(zip.get()); at == UNZ_OK; at = unzGoToNextFile(zip.get())) {
    unz_file_info64 info{};
    char name[1024] = {};
    if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
      error = "cannot read an entry";
      return false;
    }
    const std::string entry = name;
    if (on_entry) on_entry(entry);
    if (!IsSafeZipEntryName(entry)) {
      error = "the entry name '" + entry + "' leaves the folder";
      return false;
    }
    if (entry.back() == '/') {
      std::filesystem::create_directories(std::filesystem::path(folder) / entry);
      continue;
    }
    if (!WriteEntry(zip.get(), std::filesystem::path(folder) / entry, error)) {
      error = entry + ": " + error;
      return false;
    }
  }
  return true;
}
