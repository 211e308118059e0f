#pragma once
// The form that the two step dialogs of the advanced extraction share: the destination field,
// the source line (with its five choices, and a stored line number as a sixth) and "only if
// the destination is empty"; the Zaredor-Udu dialog adds its table row above them. The
// caller sets the batch and, to edit, the step; a new step is made by the dialog and kept
// until it is destroyed.

#include <core/batch/varn_advanced_field.h>
#include <webui/WDialog.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class C_Varnex_Batch;

namespace webui {
class WCheckBox;
class WLineEdit;
class WSuggestionPopup;
class WTemplate;
}  // namespace webui

using AdvTranslate = std::function<std::string(const std::string&)>;

// The text the source-line edit shows for a line code, and the code of a typed text (the four
// choices as translated, else the text's leading integer; no digits give 0).
std::string AdvLineText(int line, const AdvTranslate& tr);
int AdvLineCode(const std::string& text, const AdvTranslate& tr);
// The source-line choices, translated and in their order.
std::vector<std::string> AdvLineChoices(const AdvTranslate& tr);
// A suggestion popup with the step dialogs' options, holding `suggestions`.
std::unique_ptr<webui::WSuggestionPopup> AdvSuggestionPopup(const std::vector<std::string>& suggestions);

class qmk_dlg_advfld_step : public webui::WDialog {
 public:
  ~qmk_dlg_advfld_step() override;

  // Builds the form from the step and runs the dialog modally; true when accepted.
  bool ShowDialog();
  // Copies the form into the step and accepts.
  void handleOk();

  C_Varnex_Batch* batch = nullptr;
  advfld_search_funtion* step = nullptr;  // the caller's record to edit, or the dialog's new one

 protected:
  explicit qmk_dlg_advfld_step(const std::string& title);
  std::string tr(const std::string& text) const;
  // The new record's kind.
  virtual int NewStepType() const = 0;
  // "Extracción" or "Búsqueda".
  virtual std::string Heading() const = 0;
  // The rows above the destination field (the template text) and their widgets.
  virtual std::string ExtraRows() const { return ""; }
  virtual void BindExtraRows(webui::WTemplate* form) {}
  virtual void ReadExtraRows() {}
  webui::WLineEdit* AddEdit(webui::WTemplate* form, const std::string& name, const std::string& placeholder,
                            std::vector<std::string> suggestions, bool while_typing);

 private:
  std::unique_ptr<advfld_search_funtion> owned_;
  std::vector<std::unique_ptr<webui::WSuggestionPopup>> popups_;
  webui::WLineEdit* sendto_ = nullptr;
  webui::WLineEdit* search_in_ = nullptr;
  webui::WCheckBox* onlyifempty_ = nullptr;
};
