#pragma once
// A test-only screen in the dashboard's slot of the form test server: the data-entry form on
// the fixture batch (opened read-only, so each session starts from the same tree), the bound
// document's stored values beside it, and a button to move to the next document.

#include <webserver/session/qmk_screen.h>

#include <memory>

class C_Varnex_Batch;
class qmk_app;
class varn_inputform;

namespace webui {
class WText;
}

class VerifyFormTestScreen : public qmk_screen {
 public:
  VerifyFormTestScreen();
  ~VerifyFormTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  void ShowTree();
  void NextDocument();

  qmk_app& app_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  std::unique_ptr<varn_inputform> form_;
  webui::WText* tree_ = nullptr;
  int document_index_ = 0;
};
