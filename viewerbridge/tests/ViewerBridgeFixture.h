#pragma once
// Runs each test against the built libqmv_viewerinterface.so with its own user and machine
// settings files (VARN_USER_SETTINGS, VARN_MACHINE_SETTINGS) in a temporary folder.

#include <gtest/gtest.h>
#include <platform/CPluginLoader.h>
#include <tests/support/TempFolder.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <viewerbridge/IQmvViewerBridge.h>

class ViewerBridgeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_ / "program");
    user_ = (folder_ / "user.ini").string();
    machine_ = (folder_ / "machine.ini").string();
    ::setenv("VARN_USER_SETTINGS", user_.c_str(), 1);
    ::setenv("VARN_MACHINE_SETTINGS", machine_.c_str(), 1);
    std::string error;
    library_ = platform::CPluginLibrary::Open(QMV_VIEWERINTERFACE_PATH, error);
    ASSERT_TRUE(library_) << error;
  }

  void TearDown() override {
    library_.reset();
    ::unsetenv("VARN_USER_SETTINGS");
    ::unsetenv("VARN_MACHINE_SETTINGS");
  }

  // A loader over this test's settings files whose program folder is programFolder (an
  // empty folder unless given).
  platform::CPluginLoader Loader(std::string programFolder = "") const {
    if (programFolder.empty()) programFolder = (folder_ / "program").string();
    return platform::CPluginLoader({user_, machine_, programFolder});
  }

  platform::CPluginResult<IQmvViewerBridge> Create() const {
    return Loader().Create<IQmvViewerBridge>(CLSID_QmvViewerBridge, IID_IQmvViewerBridge, kQmvViewerInterfaceLibrary);
  }

  // A bridge from the registered library; the test fails when it cannot be made.
  platform::CPluginPtr<IQmvViewerBridge> NewBridge() {
    EXPECT_EQ(library_->RegisterServer(), platform::S_OK);
    auto made = Create();
    EXPECT_TRUE(made) << made.error;
    return std::move(made.object);
  }

  static std::string LibraryPath() { return std::filesystem::weakly_canonical(QMV_VIEWERINTERFACE_PATH).string(); }

  TempFolder folder_;
  std::string user_;
  std::string machine_;
  std::shared_ptr<platform::CPluginLibrary> library_;
};
