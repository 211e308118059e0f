#pragma once
// The widget pieces that the capture-zone dialogs share: a line with a menu of help texts,
// the image-treatment toolbar and the engines table. Each reports a choice by a signal; the
// dialog stores it and reads the zone again.

#include "FieldOcrChoices.h"

#include <webserver/session/qmk_progress_scope.h>

#include <webui/Signal.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WTable.h>
#include <webui/WTemplate.h>
#include <webui/WToolBar.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class varn_img_view;

namespace webui {
class WPushButton;
class WTableRow;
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
// engine (with `own_only` only the engines of their own here); a click on an installed
// engine's name tells its stored name by `engineChosen`.
class varn_ocr_engines_table : public webui::WTable {
 public:
  explicit varn_ocr_engines_table(bool own_only = false);
  // Clears the rows' states and shows a reading in the row of engine `row` (0–4 of
  // field_ocr::EngineRows; an engine without a row shows in the first) with its style;
  // `value_markup` is XHTML (the value escaped by the caller).
  void ShowReading(int row, const std::string& style, const std::string& confidence, const std::string& value_markup,
                   const std::string& raw);
  webui::Signal<std::string>& engineChosen() { return engineChosen_; }

 private:
  webui::Signal<std::string> engineChosen_;
  std::vector<int> table_row_;  // the table row of each engine, 0 when it has none
};

// The capture-zone dialogs' forms: Bootstrap horizontal forms of labelled rows, and the
// result table of a reading.
namespace varn_ocr_form {

// The signed-in user's auto-refresh choice (user parameter "dlg_fieldsetup_autorefresh",
// "1" by default), shared by the dialogs, and storing it.
bool AutoRefreshChosen();
void SaveAutoRefresh(bool on);

struct Row {
  const char* var;    // the control's template variable
  const char* label;  // "" for the option rows (a non-breaking space)
  bool translated;
};
// The rows of the data form ("Charset" to "applychanges"); a document field's zone adds its
// page ("ZonePage"), its field ("datafield") and its OCR switch ("disableocr").
std::vector<Row> DataRows(bool zone);
// The rows of the mark-detection form.
const std::vector<Row>& CheckRows();
// A form with a row per entry: its label bound as "Label_<var>", its control as "<var>".
std::unique_ptr<webui::WTemplate> NewForm(const std::vector<Row>& rows, const Translate& tr);
std::unique_ptr<webui::WComboBox> NewChoice(const std::vector<std::string>& items, const std::string& current,
                                            const std::string& name);
std::unique_ptr<webui::WLineEdit> NewLine(const std::string& text, const std::string& name,
                                          const std::string& placeholder = "");
// Binds a help line as `var`; its edit is named `prefix` + var and its menu button that
// followed by "_help".
varn_ocr_helpline* BindHelpLine(webui::WTemplate* form, const char* var, std::unique_ptr<varn_ocr_helpline> line,
                                const std::string& placeholder, const std::string& prefix);
// The table "Conf.", "Valor", "Lectura", "Motor" with one empty data row.
std::unique_ptr<webui::WTable> NewResultTable(const Translate& tr, const std::string& name);
// A cell of the data row, and the row's confidence style.
void SetResultCell(webui::WTable* table, int column, const std::string& text, webui::TextFormat format);
void SetResultStyle(webui::WTableRow* row, const std::string& style);
// The dialog's pages in `contents`, chosen by stacked pills 150 px wide on their left (the
// menu named `menu_name`), each labelled; page `first` is shown.
void AddPillPages(webui::WContainerWidget* contents, const std::string& menu_name,
                  std::vector<std::pair<std::string, std::unique_ptr<webui::WWidget>>> pages, int first);
// A footer button with its 24 x 24 icon ("qmv/icons_o/24x24/<icon>").
webui::WPushButton* AddFooterButton(webui::WContainerWidget* footer, const std::string& text, const char* icon,
                                    const char* name);
// A crop view 240 x 128 px with a thin inset border.
std::unique_ptr<varn_img_view> NewCropView(const std::string& name);

// The session's progress dialog "Field area change" while a reading runs, the core's progress
// going to it; closed when the object goes.
class ReadingProgress {
 public:
  ReadingProgress();

 private:
  qmk_progress_scope scope_;
};

}  // namespace varn_ocr_form
