/*
 * Supplies the parts from which the account dialogs are put together, and keeps no state of its
 * own beyond the constant type list. The Add functions create a widget, hand its ownership to the
 * grid or footer, and return a plain pointer for the dialog to keep. The Check functions judge the
 * texts they are given and write the verdict into a hint. WireForm finally connects the widgets to
 * the dialog's own callbacks, so it comes after they have been created.
 */
#include "wdlg_user_form.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/users/qmv_user.h>
#include <core/util/MailAddress.h>
#include <webui/WCheckBox.h>
#include <webui/WColor.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WGridLayout.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

namespace wdlg_user_form {

namespace {

std::string Loc(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

// These names are the keys of the stored parameters; changing one would leave the values already
// saved under the old name unread.
constexpr const char* kOwnBatches = "view_only_own_batches";
constexpr const char* kOwnEntities = "view_only_own_entities";

// The caption label in column 0 of the row, buddy of the field; the first one 180 px wide.
void AddCaption(webui::WGridLayout& grid, int row, const std::string& caption, webui::WFormWidget& field) {
  auto label = std::make_unique<webui::WLabel>(caption, webui::TextFormat::Plain);
  label->setBuddy(&field);
  if (row == 0) label->setWidth(webui::WLength(180));
  grid.addWidget(std::move(label), row, 0);
}

webui::WCheckBox* AddBox(webui::WGridLayout& grid, int row, const std::string& text, const std::string& name) {
  auto box = std::make_unique<webui::WCheckBox>(Loc(text));
  box->setObjectName(name);
  return grid.addWidget(std::move(box), row, 1);
}

}  // namespace

// The position in this list is also the combo box index, so EntryOfType and AddTypeRow depend on
// the same order. The second text is what accounts store and must stay as it is.
const std::vector<TypeEntry> kTypes = {
    {"Administrador", "admin"}, {"Editor", "editor"}, {"Operador", "operator"},
    {"Indexador", "indexer"},   {"Cloud", "cloud"},
};

// The count must lie between 0 and kTypes.size(), as the list is indexed without a check. A count
// of 4 offers Administrador to Indexador and leaves out Cloud.
webui::WComboBox* AddTypeRow(webui::WGridLayout& grid, int row, const std::string& caption, int count) {
  auto combo = std::make_unique<webui::WComboBox>();
  combo->setObjectName("type");
  for (int i = 0; i < count; ++i) combo->addItem(Loc(kTypes[static_cast<size_t>(i)].entry));
  // The field is placed before its caption because the label needs the finished field as its
  // buddy.
  webui::WComboBox* field = grid.addWidget(std::move(combo), row, 1);
  AddCaption(grid, row, caption, *field);
  return field;
}

// Finds the type by comparing translated texts, so two entries must not share a translation: the
// first match would win. With "Operador" selected the result is "operator".
std::string TypeOfEntry(const webui::WComboBox& combo) {
  const std::string text = combo.currentText();
  for (const TypeEntry& entry : kTypes)
    if (Loc(entry.entry) == text) return entry.type;
  return "";
}

// The result fits setCurrentIndex because the combo box is filled from the start of kTypes:
// "operator" gives 2, while "Operator" gives -1.
int EntryOfType(const std::string& type) {
  for (size_t i = 0; i < kTypes.size(); ++i)
    if (type == kTypes[i].type) return static_cast<int>(i);
  return -1;
}

webui::WLineEdit* AddField(webui::WGridLayout& grid, int row, const std::string& caption, const std::string& name,
                           bool password) {
  auto edit = std::make_unique<webui::WLineEdit>();
  edit->setObjectName(name);
  if (password) edit->setEchoMode(webui::EchoMode::Password);
  webui::WLineEdit* field = grid.addWidget(std::move(edit), row, 1);
  AddCaption(grid, row, Loc(caption), *field);
  return field;
}

webui::WText* AddHint(webui::WGridLayout& grid, int row, const std::string& text, const std::string& name) {
  auto hint = std::make_unique<webui::WText>(Loc(text), webui::TextFormat::Plain);
  hint->setObjectName(name);
  return grid.addWidget(std::move(hint), row, 1);
}

void SetVerdict(webui::WText& hint, const std::string& text, bool pass) {
  hint.setText(Loc(text));
  hint.decorationStyle().setForegroundColor(
      webui::WColor(pass ? webui::StandardColor::DarkGreen : webui::StandardColor::Red));
}

// Every path sets the hint, so a verdict on an earlier text cannot remain. An empty address fails,
// which makes the e-mail compulsory in any form that relies on this check.
bool CheckEmail(webui::WText& hint, const std::string& email) {
  if (email.empty()) {
    SetVerdict(hint, "Insertar email", false);
    return false;
  }
  const bool valid = nf_IsValidEmail(email) != 0;
  SetVerdict(hint, valid ? "email Ok" : "email no válido", valid);
  return valid;
}

// The comparison is exact: "abc" with "abC" gives "Clave no coincide". Only equality is judged
// here, not length or strength.
bool CheckPasswords(webui::WText& hint, const std::string& password, const std::string& repeat,
                    const std::string& empty_text, bool empty_passes) {
  if (password.empty()) {
    if (empty_passes)
      hint.setText(Loc(empty_text));
    else
      SetVerdict(hint, empty_text, false);
    return empty_passes;
  }
  const bool equal = password == repeat;
  SetVerdict(hint, equal ? "Clave Ok" : "Clave no coincide", equal);
  return equal;
}

Restrictions AddRestrictions(webui::WGridLayout& grid, int first_row) {
  Restrictions boxes;
  boxes.own_batches = AddBox(grid, first_row, "El usuario solo puede ver sus propios lotes", "own_batches");
  boxes.own_entities =
      AddBox(grid, first_row + 1, "El usuario solo puede ver/crear lotes asignados a sus entidades", "own_entities");
  return boxes;
}

// A parameter that was never stored reads as "0", and any value other than exactly "1" leaves the
// box unchecked.
void LoadRestrictions(const Restrictions& boxes, qmv_user& user) {
  boxes.own_batches->setChecked(user.get_param_value(kOwnBatches, "0") == "1");
  boxes.own_entities->setChecked(user.get_param_value(kOwnEntities, "0") == "1");
}

// An unchecked box is written as "0" rather than skipped, so that clearing a restriction replaces
// an earlier "1".
void StoreRestrictions(const Restrictions& boxes, qmv_user& user) {
  user.save_param(kOwnBatches, boxes.own_batches->isChecked() ? "1" : "0");
  user.save_param(kOwnEntities, boxes.own_entities->isChecked() ? "1" : "0");
}

// The result is markup, so the text widget must not use the plain format, which would show the
// entities as letters.
std::string Spacer() {
  std::string spaces;
  for (int i = 0; i < 12; ++i) spaces += "&nbsp;";
  return spaces;
}

webui::WPushButton* AddFooterButton(webui::WDialog& dialog, const std::string& text, const std::string& icon,
                                    const std::string& name) {
  auto button = std::make_unique<webui::WPushButton>(Loc(text));
  button->setObjectName(name);
  button->setIcon(webui::WLink(icon));
  return dialog.footer()->addWidget(std::move(button));
}

void AddGridAndStatus(webui::WVBoxLayout& box, std::unique_ptr<webui::WGridLayout> grid) {
  box.addLayout(std::move(grid));  // sized by its rows: the dialog has no set height
  auto* status = box.addWidget(
      std::make_unique<webui::WText>(Loc("Establezca nombre de usuario y e-mail"), webui::TextFormat::Plain));
  status->addStyleClass("title");
}

// The callbacks arrive by reference but are captured by value, since the connections outlive this
// call and the caller's temporaries. The save callback must test for itself whether confirm is
// enabled, because Enter reaches it without the button. The pointers in edits must not be null.
void WireForm(webui::WDialog& dialog, webui::WPushButton& confirm, webui::WPushButton& cancel,
              std::initializer_list<webui::WLineEdit*> edits, const std::function<void()>& save,
              const std::function<void()>& check, const std::function<void()>& finish) {
  dialog.finished().connect(dialog.bindSafe([finish] { finish(); }));
  dialog.contents()->enterPressed().connect(dialog.bindSafe([save] { save(); }));
  confirm.clicked().connect(dialog.bindSafe([save] { save(); }));
  webui::WDialog* raw = &dialog;
  // Cancelling only rejects; the clean-up follows from finished(), so both ways of closing end in
  // the same finish callback.
  cancel.clicked().connect(dialog.bindSafe([raw] { raw->reject(); }));
  for (webui::WLineEdit* edit : edits) edit->textInput().connect(dialog.bindSafe([check] { check(); }));
}

void ShowInfo(const std::string& text) {
  webui::WMessageBox::show("Info", HtmlEscaped(Loc(text)), webui::StandardButton::Ok);
}

}  // namespace wdlg_user_form
