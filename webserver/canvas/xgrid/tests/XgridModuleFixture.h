#pragma once
// A capture-table module as the panel and the canvas meet it: created from libvarn_xaccgrid.so
// through the plug-in binding, linked to a real viewer bridge, given a job folder and a
// document of one 200-dpi page whose words file holds a small invoice table:
//   header "Concepto  Importe" at y 380-410 px, three item lines at y 500-650 px,
//   a "Total" line at y 900 px below the table area used by the tests.
// Actions go through the callbacks the module gave the bridge, as the canvas sends them.

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/xls/varn_linkmodule_action.h>
#include <gtest/gtest.h>
#include <platform/CPluginLoader.h>
#include <tests/support/TempFolder.h>
#include <viewerbridge/IQmvViewerBridge.h>
#include <webserver/canvas/xgrid/IZuriGridPanel.h>

#include <filesystem>
#include <string>

class XgridModuleFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::CPluginLoader Loader(const std::string& program_folder) const;
  // Table N's module, set up in the panel's order; fails the test when it cannot be created.
  platform::CPluginPtr<IZuriGridPanel> Module(int table = 1);
  // An action sent through the module's message callback; `handled` is the callback's result.
  struct Sent {
    unsigned int handled = 0;
    varn_linkmodule_action action;
  };
  Sent Send(varn_linkmodule_action action);
  // An action with text arguments.
  Sent Send(const std::string& code, const std::string& argument1 = "", const std::string& argument2 = "",
            const std::string& argument3 = "");
  // An action at a point or over a rectangle of the page (millimetres) about table 1.
  Sent SendAt(const std::string& code, float x, float y, float width = 0, float height = 0, std::intptr_t param = 0,
              const std::string& argument1 = "");
  // Table 1 drawn at 20,45 - 140,85 mm and split at 100 mm into two columns.
  void DrawTwoColumnTable();
  std::string DefinitionText() const;
  std::string DataPath() const;

  TempFolder folder_;
  std::string job_folder_;
  varn_fs fs_;
  varn_item* document_ = nullptr;
  platform::CPluginPtr<IQmvViewerBridge> bridge_;
  platform::CPluginPtr<IZuriGridPanel> module_;
};
