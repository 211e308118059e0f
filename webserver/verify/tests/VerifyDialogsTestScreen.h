#pragma once
// A test-only screen in the dashboard's slot of the dialogs' test server: the batch
// document grid on the fixture batch and one button per dialog of the workspace.

#include <webserver/session/qmk_screen.h>

#include <memory>

class C_Varnex_Batch;
class qmk_app;
class qmk_batch_tableview;
class varn_item;

namespace webui {
class WText;
}

class VerifyDialogsTestScreen : public qmk_screen {
 public:
  VerifyDialogsTestScreen();
  ~VerifyDialogsTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  varn_item* CurrentDocument() const;
  void OpenDocumentNotes();
  void OpenTypeNotes();
  void OpenHistory();
  void OpenDocumentHistory();
  void OpenObjectLog();
  void OpenFieldInfo();
  void OpenSystemView();
  void OpenDocumentType();

  qmk_app& app_;
  std::unique_ptr<C_Varnex_Batch> batch_;
  std::unique_ptr<qmk_batch_tableview> grid_;
  varn_item* selected_ = nullptr;
  webui::WText* result_ = nullptr;
};
