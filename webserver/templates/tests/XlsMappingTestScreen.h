#pragma once
// A test-only screen in the dashboard's slot of the spreadsheet mapping test server: one
// button per fixture document that opens the mapping dialog as the capture-table panel
// does, and two that show what the database holds (the "XLS_activity" records, the
// currency table).

#include <webserver/session/qmk_screen.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class qmk_app;

namespace webui {
class WText;
}

class XlsMappingTestScreen : public qmk_screen {
 public:
  XlsMappingTestScreen();
  ~XlsMappingTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  void OpenMapping(int document);
  void ShowActivity();
  void ShowCurrencies();
  void ShowResult(const std::string& text);

  qmk_app& app_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  webui::WText* result_ = nullptr;
  int answers_ = 0;
};
