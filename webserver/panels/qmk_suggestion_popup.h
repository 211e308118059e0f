#pragma once
// The value suggestions of one list field of the data-entry form: from the first typed
// character the popup under the field's line edit offers the values of its list (at most 15,
// "value [alias]" or alias first, "..." when there are more, which lists those of the whole
// typed text), or, when the session caches value and alias pairs for the field, at most 8 of
// those, prefix matches first. Choosing one stores it as if typed.

#include <webui/Signal.h>
#include <webui/WObject.h>
#include <webui/WSuggestionPopup.h>

#include <memory>
#include <string>

class C_Varnex_Batch;
class varn_client;
class varn_inputform;
class varn_user_field_info;

namespace webui {
class WLineEdit;
class WStringListModel;
}  // namespace webui

class qmk_suggestion_popup : public webui::WObject {
 public:
  qmk_suggestion_popup(varn_client* client, C_Varnex_Batch* batch, varn_inputform* form, varn_user_field_info* field);
  ~qmk_suggestion_popup() override;

  // The suggestion popup with its matcher and replacer.
  std::unique_ptr<webui::WSuggestionPopup> createAliasesMatchingPopup();
  // Refills the model for the typed text.
  void filter(const std::string& typed);
  void onValueSelected(const std::string& value);
  // Serves the field's edit (typing and the drop-down icon).
  void bind(webui::WLineEdit* line_edit);

  // Shows a row for the edit's value: "..." always, others when they hold the typed text
  // (ASCII case ignored; the first occurrence highlighted unless the text holds "&").
  static webui::WSuggestionPopup::Match Matches(const std::string& typed, const std::string& suggestion);

  varn_client* client = nullptr;
  C_Varnex_Batch* batch = nullptr;
  varn_user_field_info* field = nullptr;
  std::string list_name;
  webui::WLineEdit* edit = nullptr;
  varn_inputform* form = nullptr;
  std::unique_ptr<webui::WSuggestionPopup> popup;
  std::shared_ptr<webui::WStringListModel> model;
  std::unique_ptr<webui::Signal<std::string>> value_selected;

 private:
  void AddRow(const std::string& text, const std::string& value);
  void AddMoreRow();
};
