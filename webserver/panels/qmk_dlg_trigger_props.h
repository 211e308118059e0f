#pragma once
// The properties of one trigger (from the page or the trigger tree): its name, pages, search
// area, conditions and action, or its deletion. Apply writes the trigger in place; the caller
// saves the job and the type after an accepted run.

#include "qmk_trigger_form.h"

#include <webui/WDialog.h>

#include <memory>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Shared_OCR_Trigger;
class C_Varnex_Shared_Type;
class varn_item;

namespace webui {
class WComboBox;
class WContainerWidget;
class WHBoxLayout;
class WPushButton;
class WSuggestionPopup;
class WTable;
}  // namespace webui

struct qmk_trigger_properties_context;

class qmk_dlg_trigger_props : public webui::WDialog {
 public:
  qmk_dlg_trigger_props(C_Varnex_Shared_OCR_Trigger* trigger, const std::string& title);
  ~qmk_dlg_trigger_props() override;

  // Builds and runs the dialog; true when it ended applied or after the trigger was deleted.
  bool ShowDialog();
  void handleOk();
  void handle_delete_trigger();
  void handle_refresh_results();
  void handle_trigger_fuzziness_changed(int value) { form.handle_trigger_fuzziness_changed(value); }
  // The dialog's refresh step: writes its trace line, changes nothing.
  void Activation();

  C_Varnex_Shared_OCR_Trigger* trigger = nullptr;  // null once deleted
  varn_item* document = nullptr;
  int currentPage = 1;  // 1-based, within the document
  C_Varnex_Batch* batch = nullptr;
  C_Varnex_Shared_Type* doctype = nullptr;
  std::vector<std::string> words;
  std::string nameAtOpening;

  qmk_trigger_form form;
  webui::WComboBox* action = nullptr;
  webui::WTable* linkedObjects = nullptr;

 private:
  std::unique_ptr<webui::WContainerWidget> BuildPropertiesPage();
  std::unique_ptr<webui::WContainerWidget> BuildLinkedObjectsPage();
  void BuildFooter();
  // Asks and renames; false when the apply is to stop here.
  bool ApplyName();
  // Deleting or storing in the type is refused while another user holds it.
  bool TypeHeldByOther() const;

  webui::WHBoxLayout* frame_ = nullptr;
  std::unique_ptr<webui::WSuggestionPopup> textPopup_;
  std::unique_ptr<webui::WSuggestionPopup> regexpPopup_;
};

// Runs the dialog as the workspace asks for it (titled "Propiedades del trigger"); 1 when it
// ended accepted. The context's trigger is null afterwards when it was deleted.
int RunTriggerProperties(qmk_trigger_properties_context& context);
