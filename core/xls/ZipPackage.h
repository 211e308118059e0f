#pragma once
// The parts of an .xlsx package read by name into memory; nothing is ever extracted to disk.
// A workbook comes from outside, so every part is bounded: a part that unpacks to more than
// kMaxPartSize, or is packed more than kMaxPackRatio to 1 (a zip bomb), is refused.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZipPackage {
 public:
  static constexpr std::uint64_t kMaxPartSize = 64ull << 20;
  static constexpr std::uint64_t kMaxPackRatio = 100;

  // Throws WorkbookError when the file is missing or is not a zip archive (a truncated one
  // has lost its directory at the end and is not one either).
  explicit ZipPackage(const std::string& path);
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  bool Has(const std::string& name);
  // The part's bytes, or nullopt when the package has no part of that name (names compare
  // without regard to case, as package part names do). Throws WorkbookError for a part over
  // a limit, an encrypted or damaged part.
  std::optional<std::string> Read(const std::string& name);
  // As Read; a missing part throws WorkbookError naming it.
  std::string ReadRequired(const std::string& name);

 private:
  void CheckLimits(const std::string& name, std::uint64_t packed, std::uint64_t unpacked, unsigned long flag);
  std::string Inflate(const std::string& name, std::uint64_t unpacked);

  void* zip_ = nullptr;  // minizip's unzFile
};
