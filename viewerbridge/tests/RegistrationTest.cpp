/*
 * Checks the built bridge library by calling its registration entry points and then reading back
 * the settings files those calls wrote. Loaded and Value do the reading, and the fixture gives
 * each test its own pair of files, so a key found there comes from that test. Creation goes
 * through a loader over the same files, which also accepts a library in its program folder.
 * Per-user mode outlasts a single test, so the test that switches it on has to run after those
 * expecting the machine file.
 */
#include <common/CFileVersionInfo.h>
#include <common/CSettingsFile.h>
#include <platform/PluginRegistryKeys.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "ViewerBridgeFixture.h"

namespace {

using namespace platform;

const std::string kClassKey = "Software\\Classes\\CLSID\\{230FD53E-1C32-46CF-B39A-6DB0A62C5322}";
const std::string kTypeLibKey = "Software\\Classes\\TypeLib\\{2B7DF7CD-8594-459C-ABB5-86EC09332CD0}";
const std::string kInterfaceKey = "Software\\Classes\\Interface\\{5A43B5A6-968F-409F-84B3-22FD8D2809B7}";

// Reads the file afresh from disk. A failed load is recorded without stopping the test, so the
// checks that follow still run and report what they miss.
CSettingsFile Loaded(const std::string& path) {
  CSettingsFile file(path);
  EXPECT_TRUE(file.Load());
  return file;
}

// Folds absence and wrong type into the returned text, so one string comparison covers both. An
// absent value gives "<missing>", and a value "1.0" stored as another type gives "<not sz>1.0",
// which cannot equal the expected "1.0".
std::string Value(const CSettingsFile& file, const std::string& key, const char* name = "") {
  auto value = file.GetValue(key, name);
  if (!value) return "<missing>";
  return (value->type == REG_SZ ? "" : "<not sz>") + value->data;
}

using RegistrationTest = ViewerBridgeFixture;

// Compares complete sets, so an extra exported symbol fails the test just as a lost one does.
TEST_F(RegistrationTest, LibraryExportsOnlyTheEntryPoints) {
  const std::string command = "nm -D --defined-only '" + LibraryPath() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  ASSERT_TRUE(pipe);
  std::set<std::string> names;
  // The scan widths 63, 7 and 511 each leave one byte for the terminating null. Reading ends at
  // the first entry that does not yield three fields.
  char address[64], type[8], name[512];
  while (std::fscanf(pipe.get(), "%63s %7s %511s", address, type, name) == 3) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllInstall", "DllRegisterServer",
                                          "DllUnregisterServer"}));
}

TEST_F(RegistrationTest, LibraryCarriesItsVersionBlock) {
  CFileVersionInfo info;
  ASSERT_TRUE(info.Create(QMV_VIEWERINTERFACE_PATH));
  EXPECT_EQ(info.GetFileVersion(), "1.0.0.1");
  EXPECT_EQ(info.product_version, "1.0.0.1");
  // This half holds the last two version parts, 16 bits each, so 0 and 1 give (0 << 16) | 1 = 1.
  EXPECT_EQ(info.file_info.dwFileVersionLS, 1u);
}

TEST_F(RegistrationTest, RegistrationWritesTheClassAndTypeLibraryPerMachine) {
  ASSERT_EQ(library_->RegisterServer(), S_OK);
  CSettingsFile file = Loaded(machine_);
  const std::pair<std::string, std::string> expected[] = {
      {kClassKey, "QmvViewerBridge Class"},
      {kClassKey + "\\InprocServer32", LibraryPath()},
      {kClassKey + "\\TypeLib", "{2B7DF7CD-8594-459C-ABB5-86EC09332CD0}"},
      {kClassKey + "\\Version", "1.0"},
      {kTypeLibKey + "\\1.0", "qmv_viewerinterfaceLib"},
      {kTypeLibKey + "\\1.0\\FLAGS", "0"},
      {kTypeLibKey + "\\1.0\\409\\linux64", LibraryPath()},
      {kInterfaceKey, "IQmvViewerBridge"},
      {kInterfaceKey + "\\TypeLib", "{2B7DF7CD-8594-459C-ABB5-86EC09332CD0}"},
  };
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Value(file, key), value);
  }
  EXPECT_EQ(Value(file, kClassKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(Value(file, kInterfaceKey + "\\TypeLib", "Version"), "1.0");
  EXPECT_TRUE(file.HasKey(kClassKey + "\\Programmable"));
  // The user file must not even be created, which shows that nothing was written per user.
  EXPECT_FALSE(std::filesystem::exists(user_));
}

TEST_F(RegistrationTest, RegisterCreateUnregisterThenCreationIsRefused) {
  ASSERT_EQ(library_->RegisterServer(), S_OK);
  auto made = Create();
  ASSERT_TRUE(made) << made.error;
  EXPECT_EQ(made.object.Library()->Path(), LibraryPath());
  // Gives up the bridge before unregistering, so the second Create starts without a live object
  // from the first.
  made.object.Reset();

  ASSERT_EQ(library_->UnregisterServer(), S_OK);
  CSettingsFile file = Loaded(machine_);
  EXPECT_FALSE(file.HasKey(kClassKey));
  // Only the class's own key goes; the parent that other classes share has to stay.
  EXPECT_TRUE(file.HasKey("Software\\Classes\\CLSID"));
  EXPECT_FALSE(file.HasKey(kTypeLibKey));
  EXPECT_FALSE(file.HasKey(kInterfaceKey));

  // The fixture's program folder is empty, so the fallback fails too, and the error text names
  // both the missing registration and the missing file.
  auto refused = Create();
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.code, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(refused.error, "class {230FD53E-1C32-46CF-B39A-6DB0A62C5322} is not registered and " +
                               (folder_ / "program" / "libqmv_viewerinterface.so").string() + " does not exist");
}

TEST_F(RegistrationTest, RegistrationReplacesTheWholeClassKeyAndNothingElse) {
  CSettingsFile file(machine_);
  ASSERT_TRUE(file.Update([&](CSettingsFile& f) {
    // Seeds a leftover subkey, an outdated path and a foreign class. Registration must drop the
    // first, overwrite the second and leave the third alone, which a plain merge into the existing
    // key would not achieve.
    f.SetValue(kClassKey + "\\Stale", "", {REG_SZ, "old"});
    f.SetValue(kClassKey + "\\InprocServer32", "", {REG_SZ, "/old/path.so"});
    f.SetValue("Software\\Classes\\CLSID\\{OTHER}", "", {REG_SZ, "Other Class"});
  }));
  ASSERT_EQ(library_->RegisterServer(), S_OK);
  file = Loaded(machine_);
  EXPECT_FALSE(file.HasKey(kClassKey + "\\Stale"));
  EXPECT_EQ(Value(file, kClassKey + "\\InprocServer32"), LibraryPath());
  ASSERT_EQ(library_->UnregisterServer(), S_OK);
  file = Loaded(machine_);
  EXPECT_EQ(Value(file, "Software\\Classes\\CLSID\\{OTHER}"), "Other Class");
}

TEST_F(RegistrationTest, UnregisteredClassComesFromTheLibraryBesideTheProgram) {
  // Nothing is registered here, so creation can succeed only through the program folder, which is
  // set to the library's own directory.
  auto made = Loader(std::filesystem::path(LibraryPath()).parent_path().string())
                  .Create<IQmvViewerBridge>(CLSID_QmvViewerBridge, IID_IQmvViewerBridge, kQmvViewerInterfaceLibrary);
  ASSERT_TRUE(made) << made.error;
  EXPECT_EQ(made.object.Library()->Path(), LibraryPath());
  // Starts at a value other than the expected 1.0, so the check proves that get_Zoom wrote its
  // result.
  float zoom = 0;
  EXPECT_EQ(made.object->get_Zoom(zoom), S_OK);
  EXPECT_EQ(zoom, 1.0f);
}

TEST_F(RegistrationTest, FailedRegistrationIsReported) {
  // A regular file stands where the settings path needs a folder, so machine.ini can be neither
  // created nor opened below it.
  std::ofstream(folder_ / "plain-file") << "x";
  ::setenv("VARN_MACHINE_SETTINGS", (folder_ / "plain-file" / "machine.ini").c_str(), 1);
  EXPECT_EQ(library_->RegisterServer(), SELFREG_E_CLASS);
  EXPECT_EQ(library_->Install(true, ""), SELFREG_E_CLASS);
}

// Per-user registration stays on for the rest of the process once "user" was asked for, so
// the per-machine rows come first.
TEST_F(RegistrationTest, InstallRegistersPerUserOnlyForTheWordUser) {
  struct Case {
    const char* commandLine;
    bool perUser;
  };
  // The word must match whole and untrimmed, but in either case: "users", "use" and " user" stay
  // per machine, while "USER" switches. The last row repeats the empty command line of the first
  // and now expects the user file, because the mode has stuck.
  const Case cases[] = {{"", false},    {"users", false}, {"use", false}, {" user", false},
                        {"USER", true}, {"user", true},   {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.commandLine + "\"");
    // Both files go before each row; otherwise a file left by an earlier row would break the check
    // that the other one does not exist.
    std::filesystem::remove(user_);
    std::filesystem::remove(machine_);
    ASSERT_EQ(library_->Install(true, c.commandLine), S_OK);
    const std::string& chosen = c.perUser ? user_ : machine_;
    const std::string& other = c.perUser ? machine_ : user_;
    EXPECT_EQ(Value(Loaded(chosen), kClassKey + "\\InprocServer32"), LibraryPath());
    EXPECT_FALSE(std::filesystem::exists(other));
    auto made = Create();
    EXPECT_TRUE(made) << made.error;
    made.object.Reset();
    // Removal gets the same command line and must clean the same file that installation chose.
    ASSERT_EQ(library_->Install(false, c.commandLine), S_OK);
    EXPECT_FALSE(Loaded(chosen).HasKey(kClassKey));
  }
}

}  // namespace
