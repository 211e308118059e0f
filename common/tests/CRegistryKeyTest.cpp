/*
 * Checks registry-style access to keys that are stored in two settings files, one for the machine
 * and one for the user. The fixture points the environment variables at a temporary folder and
 * fills both files through CSettingsFile; the tests then read them through CRegistryKey, whose
 * root selects the file. Failures show in the return value and in last_error, which holds Windows
 * error codes.
 */
#include <common/CRegistryKey.h>
#include <gtest/gtest.h>

#include <tests/support/TempFolder.h>

namespace {

constexpr char kConverters[] = "Software\\Varnex\\OutputConverter";

class CRegistryKeyTest : public ::testing::Test {
 protected:
  // Both files must be saved before a test opens a key, because CRegistryKey finds the data
  // through the files and not through these objects.
  void SetUp() override {
    CSettingsFile machine(MachineSettingsPath());
    machine.SetValue(std::string(kConverters) + "\\pdf", "Name", {REG_SZ, "PDF converter"});
    machine.SetValue(std::string(kConverters) + "\\pdf", "Path", {REG_EXPAND_SZ, "$HOME/pdf"});
    machine.SetValue(std::string(kConverters) + "\\pdf", "Count", {REG_DWORD, "12"});
    machine.SetValue(std::string(kConverters) + "\\pdf", "Long", {REG_SZ, std::string(200, 'l')});
    // 127 units is the longest text ReadString returns, so "Fits" and "Over" lie on either side of
    // the limit.
    machine.SetValue(std::string(kConverters) + "\\pdf", "Fits", {REG_SZ, std::string(127, 'f')});
    machine.SetValue(std::string(kConverters) + "\\pdf", "Over", {REG_SZ, std::string(128, 'o')});
    // 127 characters but one of them outside the basic plane: 128 UTF-16 units.
    machine.SetValue(std::string(kConverters) + "\\pdf", "Pair", {REG_SZ, std::string(126, 'p') + "\xF0\x9F\x98\x80"});
    machine.SetValue(std::string(kConverters) + "\\tif", "Name", {REG_SZ, "TIFF converter"});
    // A key with neither values nor sub-keys, which must still be listed under its parent.
    machine.CreateKey(std::string(kConverters) + "\\empty");
    ASSERT_TRUE(machine.Save());
    CSettingsFile user(UserSettingsPath());
    user.SetValue("Software\\Varnex", "Language", {REG_SZ, "es"});
    ASSERT_TRUE(user.Save());
  }

  CRegistryKey MachineKey(const std::string& path) {
    CRegistryKey key;
    key.root = HKEY_LOCAL_MACHINE;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and works only in
    // void functions.
    EXPECT_TRUE(key.OpenSubKey(path, false));
    return key;
  }

  // Declared before the two variables because their paths are built from it; members are
  // initialised in this order.
  TempFolder temp_;
  ScopedEnv machine_{"VARN_MACHINE_SETTINGS", temp_ / "machine.ini"};
  ScopedEnv user_{"VARN_USER_SETTINGS", temp_ / "user.ini"};
};

TEST_F(CRegistryKeyTest, ConstructionState) {
  CRegistryKey key;
  EXPECT_EQ(key.root, HKEY_CURRENT_USER);
  EXPECT_TRUE(key.lazy_write);
  EXPECT_EQ(key.key_path, "");
  EXPECT_EQ(key.last_error, ERROR_SUCCESS);
  EXPECT_TRUE(key.OpenSubKey("Software\\Varnex", false));
  EXPECT_EQ(key.ReadString("Language", "en"), "es");
  // Both settings are moved off their defaults, so that Reset has something to restore besides the
  // path.
  key.root = HKEY_LOCAL_MACHINE;
  key.lazy_write = false;
  key.Reset();
  EXPECT_EQ(key.root, HKEY_CURRENT_USER);
  EXPECT_TRUE(key.lazy_write);
  EXPECT_EQ(key.key_path, "");
}

TEST_F(CRegistryKeyTest, ListsTheConverters) {
  CRegistryKey key = MachineKey(kConverters);
  std::vector<std::string> names;
  std::string name;
  // The first index past the end returns false and ends the loop; no count is needed.
  for (int i = 0; key.GetSubKeyName(true, i, name); ++i) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"empty", "pdf", "tif"}));  // alphabetical, as the registry lists them
  EXPECT_FALSE(key.GetSubKeyName(true, -1, name));

  CRegistryKey empty = MachineKey(std::string(kConverters) + "\\empty");
  // A failed call must leave the caller's string alone.
  name = "unchanged";
  EXPECT_FALSE(empty.GetSubKeyName(true, 0, name));
  EXPECT_EQ(name, "unchanged");
}

TEST_F(CRegistryKeyTest, MissingKeysLeaveThePath) {
  CRegistryKey key = MachineKey(kConverters);
  // A failed open keeps the key that was open before, so key_path still names the converters.
  EXPECT_FALSE(key.OpenSubKey("Software\\Varnex\\Missing", false));
  EXPECT_EQ(key.last_error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key.key_path, kConverters);
  // An empty path opens the root itself and succeeds.
  EXPECT_TRUE(key.OpenSubKey("", false));
  EXPECT_EQ(key.key_path, "");

  CRegistryKey user;  // the converters live in the machine's file only
  EXPECT_FALSE(user.OpenSubKey(kConverters, false));
  // Nothing is open after the failed call, and the type then reads as 0.
  EXPECT_EQ(user.GetValueType("Name"), 0u);
}

// The type is reported even where the text is not returned. A number read as text gives the
// default without an error, whereas a text that is too long gives the default with
// ERROR_MORE_DATA. Value names ignore case.
TEST_F(CRegistryKeyTest, ValueTypesAndTexts) {
  CRegistryKey key = MachineKey(std::string(kConverters) + "\\pdf");
  struct Case {
    const char* name;
    uint32_t type;
    std::string text;
    uint32_t error;
  } cases[] = {
      {"Name", REG_SZ, "PDF converter", ERROR_SUCCESS},    {"name", REG_SZ, "PDF converter", ERROR_SUCCESS},
      {"Path", REG_EXPAND_SZ, "$HOME/pdf", ERROR_SUCCESS},  // not expanded
      {"Count", REG_DWORD, "default", ERROR_SUCCESS},      {"Fits", REG_SZ, std::string(127, 'f'), ERROR_SUCCESS},
      {"Over", REG_SZ, "default", ERROR_MORE_DATA},        {"Long", REG_SZ, "default", ERROR_MORE_DATA},
      {"Pair", REG_SZ, "default", ERROR_MORE_DATA},        {"Missing", 0, "default", ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(key.GetValueType(c.name), c.type);
    EXPECT_EQ(key.ReadString(c.name, "default"), c.text);
    EXPECT_EQ(key.last_error, c.error);
  }
}

TEST_F(CRegistryKeyTest, CreateMakesTheKey) {
  CRegistryKey key;
  key.lazy_write = false;
  EXPECT_TRUE(key.OpenSubKey("Software\\Varnex\\New\\Deep", true));
  EXPECT_EQ(key.key_path, "Software\\Varnex\\New\\Deep");
  // A separate object must find the key, so the creation has to reach beyond the object that made
  // it.
  CRegistryKey again;
  EXPECT_TRUE(again.OpenSubKey("Software\\Varnex\\New\\Deep", false));
  // "Language" belongs to the parent key; sub-keys do not inherit values.
  EXPECT_EQ(again.ReadString("Language", "none"), "none");
  CRegistryKey parent;
  EXPECT_TRUE(parent.OpenSubKey("Software\\Varnex", false));
  std::string name;
  // Creating "New\Deep" also made the level in between, which the parent now lists.
  ASSERT_TRUE(parent.GetSubKeyName(false, 0, name));
  EXPECT_EQ(name, "New");
}

TEST_F(CRegistryKeyTest, UnreadableFileFails) {
  // Overwrites the good file from SetUp. The temporary stream closes at the end of the statement,
  // so the text is on disk before the key is opened.
  std::ofstream(temp_ / "machine.ini", std::ios::trunc) << "not a settings file\n";
  CRegistryKey key;
  key.root = HKEY_LOCAL_MACHINE;
  EXPECT_FALSE(key.OpenSubKey(kConverters, false));
  // A file that cannot be parsed is told apart from a missing key, which gives
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(key.last_error, ERROR_BADDB);
  EXPECT_EQ(key.ReadString("Name", "default"), "default");
}

}  // namespace
