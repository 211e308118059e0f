#pragma once
// Reads the version block that the build embeds in each program and library (the ELF section
// ".varn_version", see cmake/VersionBlock.cmake): the fixed file info and the version texts of
// the best translation for the user's language.

#include <cstdint>
#include <string>

// The fixed part of a version block, 52 bytes, as it is stored.
struct VS_FIXEDFILEINFO {
  uint32_t dwSignature;
  uint32_t dwStrucVersion;
  uint32_t dwFileVersionMS;
  uint32_t dwFileVersionLS;
  uint32_t dwProductVersionMS;
  uint32_t dwProductVersionLS;
  uint32_t dwFileFlagsMask;
  uint32_t dwFileFlags;
  uint32_t dwFileOS;
  uint32_t dwFileType;
  uint32_t dwFileSubtype;
  uint32_t dwFileDateMS;
  uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

class CFileVersionInfo {
 public:
  CFileVersionInfo();
  virtual ~CFileVersionInfo() = default;
  virtual void Reset();

  // False, with everything reset, when the file has no readable version block.
  bool Create(const std::string& path);
  // Create for the running program.
  bool CreateForModule();
  // Reads a raw block ("VARNVER1" and its records) as Create does after finding it.
  bool CreateFromBlock(const std::string& block);
  const std::string& GetFileVersion() const { return file_version; }

  VS_FIXEDFILEINFO file_info;
  std::string company_name;
  std::string file_description;
  std::string file_version;
  std::string internal_name;
  std::string legal_notice;
  std::string orig_file_name;
  std::string product_name;
  std::string product_version;
  std::string comments;
  std::string legal_trademarks;
  std::string private_build;
  std::string special_build;
};

// The Windows language id of the user's language (LC_ALL, LC_MESSAGES, LANG); 0x0409 when the
// language is not one the programs know.
uint16_t GetUserDefaultLangID();
