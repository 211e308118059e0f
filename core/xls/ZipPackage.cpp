/*
 * Looks up a named entry in an open zip archive and unpacks it into a string. Read goes through
 * Has, which leaves minizip positioned on the entry; CheckLimits then judges the sizes and the
 * flag recorded for it before Inflate allocates or unpacks anything. These steps share the one
 * current entry of zip_, so their order matters and reads on one object must not interleave.
 */
#include "ZipPackage.h"

#include "WorkbookError.h"

#include <unzip.h>

#include <filesystem>

namespace {

constexpr int kCaseInsensitive = 2;  // minizip's name comparison without regard to case

std::string PartError(const std::string& name, const std::string& what) {
  return "The workbook part \"" + name + "\" " + what;
}

}  // namespace

ZipPackage::ZipPackage(const std::string& path) {
  // With an error code, a path that cannot be examined counts as missing instead of raising a
  // filesystem exception.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw WorkbookError("The file does not exist: " + path);
  zip_ = unzOpen64(path.c_str());
  if (!zip_) throw WorkbookError("The file is not an .xlsx workbook: not a zip archive, or a truncated one");
}

ZipPackage::~ZipPackage() {
  if (zip_) unzClose(zip_);
}

bool ZipPackage::Has(const std::string& name) { return unzLocateFile(zip_, name.c_str(), kCaseInsensitive) == UNZ_OK; }

std::optional<std::string> ZipPackage::Read(const std::string& name) {
  if (!Has(name)) return std::nullopt;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    throw WorkbookError(PartError(name, "is damaged"));
  CheckLimits(name, info.compressed_size, info.uncompressed_size, info.flag);
  return Inflate(name, info.uncompressed_size);
}

std::string ZipPackage::ReadRequired(const std::string& name) {
  std::optional<std::string> part = Read(name);
  if (!part) throw WorkbookError(PartError(name, "is missing"));
  return std::move(*part);
}

void ZipPackage::CheckLimits(const std::string& name, std::uint64_t packed, std::uint64_t unpacked,
                             unsigned long flag) {
  if (flag & 1) throw WorkbookError(PartError(name, "is encrypted"));
  if (unpacked > kMaxPartSize) throw WorkbookError(PartError(name, "unpacks to more than 64 MiB"));
  // The zero test must come before the division. An empty part passes; 100 packed bytes may unpack
  // to 9,999 (quotient 99), while 10,000 gives 100 and is refused.
  if (unpacked > 0 && (packed == 0 || unpacked / packed >= kMaxPackRatio))
    throw WorkbookError(PartError(name, "is packed more than 100 to 1"));
}

// Reads at most the declared size plus one byte: a part that holds more than its entry says is
// damaged (or lies to pass the limits), and the CRC check at the close catches the rest.
std::string ZipPackage::Inflate(const std::string& name, std::uint64_t unpacked) {
  if (unzOpenCurrentFile(zip_) != UNZ_OK)
    throw WorkbookError(PartError(name, "is damaged or packed by an unknown method"));
  // For 10 declared bytes the buffer takes 11: a part that holds 12 fills all 11, and filled then
  // differs from 10.
  std::string bytes(static_cast<std::size_t>(unpacked) + 1, '\0');
  std::size_t filled = 0;
  int read = 0;
  while (filled < bytes.size() &&
         (read = unzReadCurrentFile(zip_, bytes.data() + filled, static_cast<unsigned>(bytes.size() - filled))) > 0)
    filled += static_cast<std::size_t>(read);
  int closed = unzCloseCurrentFile(zip_);
  if (read < 0 || filled != unpacked || closed != UNZ_OK) throw WorkbookError(PartError(name, "is damaged"));
  bytes.resize(filled);
  return bytes;
}
