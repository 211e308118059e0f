#pragma once
// The trigger form the two trigger dialogs share: the name line, the page and area choices,
// the fuzziness slider with its value, the text and regular-expression lines and the
// word-start box, as rows of a horizontal form bound in a template, read back into the
// trigger record. Also the dialogs' common footer buttons.

#include "qmk_trigger_codes.h"

#include <memory>
#include <string>
#include <vector>

class C_Varnex_Shared_OCR_Trigger;

namespace webui {
class WCheckBox;
class WComboBox;
class WContainerWidget;
class WLineEdit;
class WPushButton;
class WSlider;
class WTemplate;
class WText;
}  // namespace webui

class qmk_trigger_form {
 public:
  // The session's translation of a text.
  static std::string Loc(const std::string& text);
  // A footer button with its translated text and (when given) its 24×24 icon.
  static webui::WPushButton* AddFooterButton(webui::WContainerWidget* footer, const std::string& text, const char* icon,
                                             const char* name);

  // A row "<label> <widget>" of a horizontal form under `key`: the label in `label_class`,
  // the widget in `widget_class`.
  static std::string Row(const std::string& key, const std::string& label_class, const std::string& widget_class);

  // The slider's row: its label in `label_class`, the slider and its value beside it.
  static std::string FuzzinessRow(const std::string& label_class);

  // The name line, the page choice and the area choice (`areas`, labelled `area_label`), bound
  // under `name_key`, "trigger_showonpage" and "trigger_area" of `form`.
  void BindObjectRows(webui::WTemplate* form, const std::string& name_key, const C_Varnex_Shared_OCR_Trigger& trigger,
                      const std::vector<qmk_trigger_choice>& areas, const std::string& area_label);
  // The slider and its value, the two condition lines and the word-start box.
  void BindConditionRows(webui::WTemplate* form, const C_Varnex_Shared_OCR_Trigger& trigger);
  // Writes the lines, the box, the slider and both choices into the trigger; "Actual" is
  // minus `current_page`.
  void ApplyTo(C_Varnex_Shared_OCR_Trigger& trigger, int current_page) const;
  void handle_trigger_fuzziness_changed(int value);

  webui::WLineEdit* name = nullptr;
  webui::WComboBox* page = nullptr;
  webui::WComboBox* area = nullptr;
  webui::WSlider* slider = nullptr;
  webui::WText* sliderValue = nullptr;
  webui::WCheckBox* wordStart = nullptr;
  webui::WLineEdit* textExist = nullptr;
  webui::WLineEdit* regexpExist = nullptr;

 private:
  std::vector<qmk_trigger_choice> areas_;
};
