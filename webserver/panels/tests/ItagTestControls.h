#pragma once
// The Zaredor-Udu part of the panels test server's screen: the fixture batch "Etiquetas\IT001"
// opened read-only; a field name, a selected text and a document number; buttons that open
// the Zaredor-Udu dialog and the candidates dialog for them as the workspace does, and one
// that shows the Zaredor-Udu panel for the document; and texts that show what a run left.

#include <webui/WObject.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class qmk_itag_panel;
class varn_item;

namespace webui {
class WContainerWidget;
class WLineEdit;
class WText;
}  // namespace webui

class ItagTestControls : public webui::WObject {
 public:
  ItagTestControls();
  ~ItagTestControls() override;

  // Adds the controls to `box`; false when the fixture batch does not load.
  bool Build(webui::WContainerWidget& box);

 private:
  varn_item* Document() const;
  void OpenDialog();
  void OpenCandidates();
  void ShowPanel();
  void ShowProperties();

  std::unique_ptr<C_Varnex_Batch> batch_;
  std::unique_ptr<qmk_itag_panel> panel_;
  webui::WContainerWidget* panel_box_ = nullptr;
  webui::WLineEdit* field_ = nullptr;
  webui::WLineEdit* text_ = nullptr;
  webui::WLineEdit* document_ = nullptr;
  webui::WText* result_ = nullptr;
  webui::WText* properties_ = nullptr;
};
