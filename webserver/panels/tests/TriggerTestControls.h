#pragma once
// The trigger dialogs on the panels test server, on the master-key fixture batch: the job's
// trigger-engine version and master keys, the page on screen and the page count as inputs; a
// trigger of the page of "Factura A" and one of "Factura B" opened in the properties dialog;
// the anchor dialog in its three situations; and, after each run, what was stored.

#include <memory>
#include <string>

class C_Varnex_Batch;
class C_Varnex_Shared_OCR_Trigger;
class C_Varnex_Shared_Type;

namespace webui {
class WCheckBox;
class WContainerWidget;
class WLineEdit;
class WText;
}  // namespace webui

class TriggerTestControls {
 public:
  TriggerTestControls(C_Varnex_Batch& batch, webui::WContainerWidget* box);
  ~TriggerTestControls();

 private:
  void Prepare();
  C_Varnex_Shared_OCR_Trigger* EnsureTrigger(const std::string& name, C_Varnex_Shared_Type& owner);
  void OpenProperties(const std::string& owner_name);
  void OpenAnchor(int situation);
  void ShowStored(const std::string& result);
  int Number(const webui::WLineEdit* edit, int fallback) const;

  C_Varnex_Batch& batch_;
  std::unique_ptr<C_Varnex_Shared_Type> typeA_;
  std::unique_ptr<C_Varnex_Shared_Type> typeB_;
  webui::WLineEdit* engine_ = nullptr;
  webui::WLineEdit* page_ = nullptr;
  webui::WLineEdit* pages_ = nullptr;
  webui::WCheckBox* masterKeys_ = nullptr;
  webui::WText* stored_ = nullptr;
};
