/*
 * Checks where CPluginLoader finds the library of a class and what it reports when it cannot make
 * an object. The fixture gives each test its own temporary user settings, machine settings and
 * program folder, and Register writes a library path into either settings file. The failure test
 * goes through Create, comparing both the code and the error text.
 */
#include <common/CSettingsFile.h>
#include <gtest/gtest.h>
#include <platform/CPluginLoader.h>
#include <platform/PluginRegistryKeys.h>
#include <tests/support/TempFolder.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace platform;

constexpr char kClass[] = "{0C0C0C0C-1111-2222-3333-444444444444}";

class PluginLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the folder is made: both settings files are absent until a test writes them.
    std::filesystem::create_directories(folder_ / "program");
    places_ = {(folder_ / "user.ini").string(), (folder_ / "machine.ini").string(), (folder_ / "program").string()};
  }

  void Register(const std::string& settings, const std::string& library) {
    CSettingsFile file(settings);
    ASSERT_TRUE(file.Update([&](CSettingsFile& f) { f.SetValue(InprocServerKey(kClass), "", {REG_SZ, library}); }));
  }

  TempFolder folder_;
  CPluginLoader::Places places_;
};

TEST_F(PluginLoaderTest, UserRegistrationComesBeforeMachineRegistration) {
  CPluginLoader loader(places_);
  std::string error;
  EXPECT_FALSE(loader.RegisteredLibrary(kClass, error));
  Register(places_.machineSettings, "/opt/machine.so");
  // The same loader finds an entry written after its first lookup, so a miss is not remembered.
  EXPECT_EQ(loader.RegisteredLibrary("0c0c0c0c-1111-2222-3333-444444444444", error), "/opt/machine.so");
  Register(places_.userSettings, "/opt/user.so");
  EXPECT_EQ(loader.RegisteredLibrary(kClass, error), "/opt/user.so");
  EXPECT_EQ(error, "");
}

TEST_F(PluginLoaderTest, FailuresSayWhatWentWrong) {
  Dl_info libc{};
  // The library that holds dlopen is certain to load, and serves as a real library without the
  // factory export.
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::dlopen), &libc), 0);
  const std::string libcPath = std::filesystem::weakly_canonical(libc.dli_fname).string();
  const std::string missing = (folder_ / "gone.so").string();
  const std::string beside = (folder_ / "program" / "libnothing.so").string();
  struct Case {
    const char* what;
    std::string registered;  // empty: not registered
    std::string userFileText;
    HRESULT code;
    std::string error;
  };
  const Case cases[] = {
      {"not registered, nothing beside the program", "", "", REGDB_E_CLASSNOTREG,
       "class " + std::string(kClass) + " is not registered and " + beside + " does not exist"},
      {"registered library missing", missing, "", CO_E_DLLNOTFOUND, "cannot load " + missing + ": "},
      {"library without the factory export", libcPath, "", CO_E_DLLNOTFOUND, libcPath + " has no DllGetClassObject"},
      {"unreadable user settings", "", "[broken\n", REGDB_E_CLASSNOTREG,
       "cannot read the settings file " + places_.userSettings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(places_.userSettings);
    std::filesystem::remove(places_.machineSettings);
    // Registrations go to the machine file, which leaves the user file free for the broken text.
    if (!c.registered.empty()) Register(places_.machineSettings, c.registered);
    if (!c.userFileText.empty()) std::ofstream(places_.userSettings) << c.userFileText;
    auto made = CPluginLoader(places_).Create<IUnknown>(kClass, IID_IUnknown, "libnothing.so");
    EXPECT_FALSE(made);
    EXPECT_EQ(made.code, c.code);
    // Only the beginning is compared, because the system loader's own wording follows "cannot load
    // ...: ".
    EXPECT_EQ(made.error.substr(0, c.error.size()), c.error);
  }
}

}  // namespace
