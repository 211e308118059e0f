#pragma once
// A test-only screen in the dashboard's slot of the form test server: the data-entry form on
// the fixture batch (opened read-only, so each session starts from the same tree), the bound
// document's stored values beside it, and a button to move to the next document. With
// VERIFY_FORM_MODE=1 it configures the first document's type instead.

#include <webserver/session/qmk_screen.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class C_Varnex_Shared_Type;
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
  static int ModeFromEnvironment();
  void LoadDocumentType(const std::string& guid);
  void ShowTree();
  void NextDocument();

  qmk_app& app_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  std::unique_ptr<C_Varnex_Shared_Type> doctype_;
  std::unique_ptr<varn_inputform> form_;
  webui::WText* tree_ = nullptr;
  int document_index_ = 0;
};
