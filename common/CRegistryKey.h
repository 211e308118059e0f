#pragma once
// Reads keys and values of the installation's settings file as the registry was read: a root
// (the user's or the machine's file) and a key path below it. The file is loaded on each call,
// so nothing stays open between calls.

#include <cstdint>
#include <string>

#include "CSettingsFile.h"

using HKEY = uintptr_t;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

// The Windows status codes that last_error takes.
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_MORE_DATA = 234;
inline constexpr uint32_t ERROR_BADDB = 1009;

class CRegistryKey {
 public:
  CRegistryKey();
  virtual ~CRegistryKey() = default;

  void Reset();
  // An empty path selects the root. Without create, a missing key gives false and leaves
  // key_path as it was.
  bool OpenSubKey(const std::string& path, bool create);
  // The name of the current key's sub-key at the index; false past the last one.
  bool GetSubKeyName(bool readOnly, int index, std::string& name);
  // REG_SZ, REG_EXPAND_SZ, REG_DWORD, ...; 0 when the key or the value cannot be read.
  uint32_t GetValueType(const std::string& name);
  // The text of a REG_SZ or REG_EXPAND_SZ value (unexpanded) of at most 127 UTF-16 units;
  // the default otherwise.
  std::string ReadString(const std::string& name, const std::string& defaultText);

  uint32_t last_error = ERROR_SUCCESS;
  HKEY root = HKEY_CURRENT_USER;
  bool lazy_write = true;
  std::string key_path;

 private:
  // Loads the root's file; last_error tells why when it cannot be read.
  bool LoadRoot(CSettingsFile& file);
  bool KeyExists(const CSettingsFile& file, const std::string& path) const;
  std::string RootPath() const;
};
