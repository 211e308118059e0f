#pragma once
// The widget pieces that the capture-zone dialogs share: a line with a menu of help texts,
// the image-treatment toolbar and the engines table. Each reports a choice by a signal; the
// dialog stores it and reads the zone again.

#include "FieldOcrChoices.h"

#include <webui/Signal.h>
#include <webui/WContainerWidget.h>
#include <webui/WTable.h>
#include <webui/WToolBar.h>

#include <map>
#include <string>
#include <vector>

namespace webui {
class WLineEdit;
class WPushButton;
}  // namespace webui

// A line edit with a menu button to its right whose items replace the line's text (through
// `pick`, which may take a part of the item); `chosen` follows each replacement.
class varn_ocr_helpline : public webui::WContainerWidget {
 public:
  varn_ocr_helpline(const std::string& text, const std::vector<std::string>& items,
                    std::function<std::string(const std::string&)> pick = nullptr);
  webui::WLineEdit* edit() const { return edit_; }
  webui::WPushButton* menuButton() const { return button_; }
  webui::Signal<>& chosen() { return chosen_; }

 private:
  webui::WLineEdit* edit_;
  webui::WPushButton* button_;
  webui::Signal<> chosen_;
};

// The five treatment buttons: fit, background mode, background treatment, thicken, thin.
// `changed(property, value)` tells the value chosen; SetState shows the stored properties.
class varn_ocr_treatment_toolbar : public webui::WToolBar {
 public:
  explicit varn_ocr_treatment_toolbar(const Translate& tr);
  void SetState(const std::map<std::string, std::string>& properties);
  webui::Signal<std::string, std::string>& changed() { return changed_; }

 private:
  webui::WPushButton* AddMenuButton(const std::string& name, const std::string& tooltip, const std::string& property,
                                    const std::vector<std::pair<std::string, std::string>>& entries);
  static void Show(webui::WPushButton* button, const field_ocr::ButtonLook& look);

  Translate tr_;
  webui::WPushButton *fit_, *mode_, *filter_, *thicken_, *thin_;
  std::string adjusttotext_;
  webui::Signal<std::string, std::string> changed_;
};

// The engines table: a header row "Engine", "Conf", "Result", "Raw Result" and one row per
// engine; a click on an installed engine's name tells its stored name by `engineChosen`.
class varn_ocr_engines_table : public webui::WTable {
 public:
  varn_ocr_engines_table();
  // Clears the rows' states and shows a reading in `row` (0–4) with its style; `value_markup`
  // is XHTML (the value escaped by the caller).
  void ShowReading(int row, const std::string& style, const std::string& confidence, const std::string& value_markup,
                   const std::string& raw);
  webui::Signal<std::string>& engineChosen() { return engineChosen_; }

 private:
  webui::Signal<std::string> engineChosen_;
};
