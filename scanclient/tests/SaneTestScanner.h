#pragma once
// SANE's "test" backend for the tests: a SANE_CONFIG_DIR (no trailing colon, so no other
// backend is loaded or probed) with two devices "test:0" and "test:1", both of the model
// "frontend-tester"; and the client's settings for that model in a user settings file of the
// test's own. SANE reads its configuration folder once per process, so the folder is one per
// test process, removed when the process ends.

#include <common/CSettingsFile.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <tests/support/TempFolder.h>

inline constexpr char kTestScanner[] = "frontend-tester";

class SaneTestScanner {
 public:
  explicit SaneTestScanner(const TempFolder& folder) : settings_(folder.Path() + "/user.ini") {}

  static const std::string& ConfigDir() {
    static const ProcessConfig config;
    return config.path;
  }
  // A configuration folder of its own with more lines of the backend's configuration (its
  // options' defaults: "test-picture Color pattern", "read-delay true", ...), for a program
  // started with it.
  static std::string WriteConfigDir(const std::string& path, const std::vector<std::string>& testLines) {
    std::filesystem::create_directories(path);
    std::ofstream(path + "/dll.conf") << "test\n";
    std::ofstream testConf(path + "/test.conf");
    testConf << "number_of_devices 2\n";
    for (const std::string& line : testLines) testConf << line << "\n";
    return path;
  }
  const std::string& SettingsPath() const { return settings_; }

  // The options the client scans the test model with ("mode", "depth", "resolution", "source")
  // and other values of its key ("Transfer").
  void SetScannerValues(const std::vector<std::pair<std::string, std::string>>& values) const {
    CSettingsFile file(settings_);
    file.Load();
    for (const auto& [name, value] : values)
      file.SetValue(std::string("Software\\Varnex\\Varn_webclient\\Scanners\\") + kTestScanner, name, {REG_SZ, value});
    file.Save();
  }
  void SetClientValue(const std::string& name, const std::string& value) const {
    CSettingsFile file(settings_);
    file.Load();
    file.SetValue("Software\\Varnex\\Varn_webclient", name, {REG_SZ, value});
    file.Save();
  }

 private:
  struct ProcessConfig {
    std::string path = (std::filesystem::temp_directory_path() / ("varn-sane-" + std::to_string(::getpid()))).string();
    ProcessConfig() { WriteConfigDir(path, {}); }
    ~ProcessConfig() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };

  std::string settings_;
};
