/*
 * Lists the folder's regular files, then has WriteFileAtomicallyWith supply a temporary path on
 * which a ZipWriter adds them one at a time, each read whole into memory. An exception from
 * reading or zipping passes through both, so the archive is closed, the temporary removed and the
 * previous zip kept.
 */
#include "FolderZip.h"

#include "AtomicFile.h"

#include <minizip/zip.h>

#include <ctime>
#include <stdexcept>
#include <vector>

namespace {

class ZipWriter {
 public:
  explicit ZipWriter(const std::filesystem::path& path) : zip_(zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {
    if (!zip_) throw std::runtime_error("Cannot create the zip " + path.string());
  }
  // Covers the path where an exception skips Close; the result is ignored because the archive is
  // about to be discarded.
  ~ZipWriter() {
    if (zip_) zipClose(zip_, nullptr);
  }
  void Add(const std::string& name, const std::string& content) {
    zip_fileinfo info{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // minizip counts months from 0 as std::tm does, but takes the full year: tm_year 124 becomes
    // 2024.
    info.tmz_date = {static_cast<uInt>(local.tm_sec),  static_cast<uInt>(local.tm_min),
                     static_cast<uInt>(local.tm_hour), static_cast<uInt>(local.tm_mday),
                     static_cast<uInt>(local.tm_mon),  static_cast<uInt>(local.tm_year + 1900)};
    const bool large = content.size() >= 0xffffffffu;
    if (zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, large ? 1 : 0) != ZIP_OK ||
        zipWriteInFileInZip(zip_, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK ||
        zipCloseFileInZip(zip_) != ZIP_OK)
      throw std::runtime_error("Cannot write " + name + " into the zip");
  }
  void Close() {
    const int result = zipClose(zip_, nullptr);
    // Cleared before the check, since zipClose has released the handle and the destructor must not
    // close it again.
    zip_ = nullptr;
    if (result != ZIP_OK) throw std::runtime_error("Cannot finish the zip");
  }

 private:
  zipFile zip_;
};

}  // namespace

void WriteFolderZip(const std::filesystem::path& folder, const std::filesystem::path& zip_path,
                    const std::string& prefix) {
  if (!std::filesystem::is_directory(folder)) throw std::runtime_error("No folder " + folder.string());
  // The list is complete before the temporary zip exists, so a zip written inside the folder does
  // not pack its own temporary.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  WriteFileAtomicallyWith(zip_path, [&](const std::filesystem::path& temporary) {
    ZipWriter zip(temporary);
    for (const auto& file : files)
      zip.Add(prefix + "/" + std::filesystem::relative(file, folder).generic_string(), ReadWholeFile(file));
    // Writes the central directory, so it must succeed before the callback returns and the file is
    // renamed.
    zip.Close();
  });
}
