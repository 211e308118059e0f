#pragma once
// The installation's settings file: registry-like keys as INI sections ("Software\Varnex\X"),
// each holding typed values ("Name=sz:text", "Count=dword:12"). Key and value names compare
// without regard to ASCII case, as registry names do.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Value types, numbered as the registry numbers them.
enum SettingsValueType : uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_DWORD = 4,
};

struct SettingsValue {
  uint32_t type = REG_NONE;
  std::string data;  // the text, or the number in decimal for REG_DWORD
};

class CSettingsFile {
 public:
  explicit CSettingsFile(std::string path);

  const std::string& Path() const { return path_; }

  // A missing file loads as empty (true); an unreadable or malformed one gives false.
  bool Load();
  // Writes a temporary file beside the target and renames it into place.
  bool Save() const;
  // Takes an exclusive lock shared with other processes, reloads, applies the change and
  // saves; false when the file could not be locked, read or written.
  bool Update(const std::function<void(CSettingsFile&)>& change);

  bool HasKey(std::string_view key) const;
  // Names of the direct sub-keys, in alphabetical order (ASCII case ignored).
  std::vector<std::string> SubKeys(std::string_view key) const;
  std::optional<SettingsValue> GetValue(std::string_view key, std::string_view name) const;

  // Creates the key and every missing parent key.
  void CreateKey(std::string_view key);
  void SetValue(std::string_view key, std::string_view name, SettingsValue value);
  bool RemoveValue(std::string_view key, std::string_view name);
  // Removes the key with all its sub-keys; false when it did not exist.
  bool RemoveKey(std::string_view key);

 private:
  struct Entry {
    std::string name;
    SettingsValue value;
  };
  struct Section {
    std::string key;
    std::vector<Entry> entries;
  };

  Section* FindSection(std::string_view key);
  const Section* FindSection(std::string_view key) const;
  bool Parse(const std::string& text);
  std::string Serialize() const;

  std::string path_;
  std::vector<Section> sections_;
};

// The settings file of the machine (root HKEY_LOCAL_MACHINE) or of the current user
// (HKEY_CURRENT_USER). VARN_MACHINE_SETTINGS and VARN_USER_SETTINGS name other files.
std::string MachineSettingsPath();
std::string UserSettingsPath();
