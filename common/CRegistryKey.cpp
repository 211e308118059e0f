/*
 * Answers registry-style reads from the settings file of the selected root. Callers pick a root,
 * OpenSubKey checks a key path and stores it in key_path, and the other reads look below that path
 * in a freshly loaded file. LoadRoot leaves its outcome in last_error and the value reads refine
 * it, while GetSubKeyName puts the earlier code back.
 */
#include "CRegistryKey.h"

#include "Utf16Text.h"

namespace {

// Text values are read into a buffer of this many bytes of UTF-16.
constexpr size_t kValueBufferBytes = 255;

}  // namespace

CRegistryKey::CRegistryKey() { Reset(); }

void CRegistryKey::Reset() {
  key_path.clear();
  root = HKEY_CURRENT_USER;
  lazy_write = true;
}

// A root other than the two known ones gives an empty path, which LoadRoot turns into
// ERROR_INVALID_HANDLE.
std::string CRegistryKey::RootPath() const {
  if (root == HKEY_CURRENT_USER) return UserSettingsPath();
  if (root == HKEY_LOCAL_MACHINE) return MachineSettingsPath();
  return {};
}

bool CRegistryKey::LoadRoot(CSettingsFile& file) {
  // Tested before Load, because a path that names no file loads as an empty file and would pass
  // for success.
  if (file.Path().empty()) {
    last_error = ERROR_INVALID_HANDLE;
    return false;
  }
  if (!file.Load()) {
    last_error = ERROR_BADDB;
    return false;
  }
  last_error = ERROR_SUCCESS;
  return true;
}

// The root has no section of its own in the file, so the empty path counts as existing.
bool CRegistryKey::KeyExists(const CSettingsFile& file, const std::string& path) const {
  return path.empty() || file.HasKey(path);
}

bool CRegistryKey::OpenSubKey(const std::string& path, bool create) {
  if (path.empty()) {
    key_path.clear();
    return true;
  }
  // The file is written at once, so lazy_write needs no flush of its own.
  if (create) {
    CSettingsFile file(RootPath());
    if (file.Path().empty() || !file.Update([&](CSettingsFile& f) { f.CreateKey(path); })) return false;
    key_path = path;
    return true;
  }
  CSettingsFile file(RootPath());
  if (!LoadRoot(file)) return false;
  if (!KeyExists(file, path)) {
    last_error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  key_path = path;
  return true;
}

bool CRegistryKey::GetSubKeyName(bool /*readOnly*/, int index, std::string& name) {
  // The settings file has no access rights of its own: both modes read the same way.
  CSettingsFile file(RootPath());
  uint32_t saved = last_error;  // this call does not report through last_error
  bool loaded = LoadRoot(file);
  last_error = saved;
  if (!loaded || !KeyExists(file, key_path) || index < 0) return false;
  std::vector<std::string> names = file.SubKeys(key_path);
  if (static_cast<size_t>(index) >= names.size()) return false;
  name = names[static_cast<size_t>(index)];
  return true;
}

uint32_t CRegistryKey::GetValueType(const std::string& name) {
  CSettingsFile file(RootPath());
  if (!LoadRoot(file)) return 0;
  if (!KeyExists(file, key_path)) {
    last_error = ERROR_FILE_NOT_FOUND;
    return 0;
  }
  std::optional<SettingsValue> value = file.GetValue(key_path, name);
  if (!value) {
    last_error = ERROR_FILE_NOT_FOUND;
    return 0;
  }
  return value->type;
}

std::string CRegistryKey::ReadString(const std::string& name, const std::string& defaultText) {
  uint32_t type = GetValueType(name);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return defaultText;
  CSettingsFile file(RootPath());
  if (!LoadRoot(file)) return defaultText;
  std::optional<SettingsValue> value = file.GetValue(key_path, name);
  // The file was loaded again, so the value may have gone since its type was read.
  if (!value) {
    last_error = ERROR_FILE_NOT_FOUND;
    return defaultText;
  }
  // 127 units take 254 bytes and fit; 128 take 256 and give ERROR_MORE_DATA.
  if (Utf8ToUtf16(value->data).size() * 2 > kValueBufferBytes) {
    last_error = ERROR_MORE_DATA;
    return defaultText;
  }
  return value->data.substr(0, value->data.find('\0'));
}
