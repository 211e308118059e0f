#pragma once
// A test-only screen in the dashboard's slot of the panels test server: the fixture batch
// "Claves\MK001" opened read-only, a button that runs the master-key search on it, and the
// master keys of the documents left visible after it.

#include <webserver/session/qmk_screen.h>

#include <memory>

class C_Varnex_Batch;
class ItagTestControls;
class TriggerTestControls;

namespace webui {
class WText;
}

class PanelsTestScreen : public qmk_screen {
 public:
  PanelsTestScreen();
  ~PanelsTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  void RunSearch();
  void ShowVisible();

  std::unique_ptr<C_Varnex_Batch> batch_;
  std::unique_ptr<ItagTestControls> itags_;
  std::unique_ptr<TriggerTestControls> triggers_;  // the trigger dialogs' controls
  webui::WText* visible_ = nullptr;
  webui::WText* result_ = nullptr;
};
