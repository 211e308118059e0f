/*
 * Asks for one or two texts in a modal dialog. Both public functions take the same path: NewDialog
 * makes the window, AddField puts in each label, entry and pattern, and RunDialog adds the buttons
 * and waits. The entries are read back from the widgets only after acceptance, while the dialog
 * still exists.
 */
#include "show_input_text_dialog.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WRegExpValidator.h>
#include <webui/WText.h>

#include <vector>

namespace {

// One field's widgets in the dialog's contents, inline, its help text only when not empty.
struct InputField {
  // These pointers do not own anything: the dialog's contents hold the widgets, so copies of this
  // struct are usable only while the dialog lives.
  webui::WLabel* label = nullptr;
  webui::WLineEdit* edit = nullptr;
  // Stays null when the help text is empty, so test it before use.
  webui::WText* help = nullptr;
};

InputField AddField(webui::WContainerWidget& content, const std::string& label, const std::string& help,
                    const std::string& value, const std::string& pattern, const std::string& name) {
  InputField field;
  field.label = content.addWidget(std::make_unique<webui::WLabel>(label, webui::TextFormat::Plain));
  field.edit = content.addWidget(std::make_unique<webui::WLineEdit>());
  field.edit->setObjectName(name);
  field.edit->setText(value);
  field.label->setBuddy(field.edit);
  if (!help.empty()) field.help = content.addWidget(std::make_unique<webui::WText>(help, webui::TextFormat::Plain));
  auto validator = std::make_shared<webui::WRegExpValidator>(pattern);
  // Mandatory makes an empty entry validate as InvalidEmpty instead of Valid, and RunDialog relies
  // on that difference.
  validator->setMandatory(true);
  field.edit->setValidator(validator);
  return field;
}

// Runs the dialog over its fields: key releases in the first field enable "Aceptar" while it
// is valid. True when accepted.
bool RunDialog(webui::WDialog& dialog, const std::vector<InputField>& fields) {
  // The instance is dereferenced for the button texts, so this must run inside a qmk_app session.
  qmk_app& app = *qmk_app::instance();
  auto* accept = dialog.footer()->addWidget(std::make_unique<webui::WPushButton>(qmk_loc(app, "Aceptar")));
  accept->setObjectName("accept");
  accept->setDefault(true);
  auto* cancel = dialog.footer()->addWidget(std::make_unique<webui::WPushButton>(qmk_loc(app, "Cancelar")));
  cancel->setObjectName("cancel");
  // The list must hold at least one field, as front() on an empty vector is undefined.
  webui::WLineEdit* first = fields.front().edit;
  first->keyWentUp().connect(
      first->bindSafe([first, accept] { accept->setDisabled(first->validate() != webui::ValidationState::Valid); }));
  webui::WDialog* raw = &dialog;
  // The button accepts unless an entry is invalid (an empty one is only empty); Enter only
  // when every entry matches.
  const auto accept_unless = [raw, fields](webui::ValidationState refused) {
    for (const InputField& field : fields) {
      const webui::ValidationState state = field.edit->validate();
      // Called with Invalid, both tests ask the same thing and an empty entry passes; called with
      // InvalidEmpty, empty and invalid entries are both refused. The first refusal returns and
      // leaves the dialog open.
      if (state == webui::ValidationState::Invalid || state == refused) return;
    }
    raw->accept();
  };
  accept->clicked().connect(raw->bindSafe([accept_unless] { accept_unless(webui::ValidationState::Invalid); }));
  dialog.contents()->enterPressed().connect(
      raw->bindSafe([accept_unless] { accept_unless(webui::ValidationState::InvalidEmpty); }));
  cancel->clicked().connect(raw->bindSafe([raw] { raw->reject(); }));
  dialog.contents()->escapePressed().connect(raw->bindSafe([raw] { raw->reject(); }));
  return dialog.exec() == webui::DialogCode::Accepted;
}

std::unique_ptr<webui::WDialog> NewDialog(const std::string& title) {
  auto dialog = std::make_unique<webui::WDialog>(title);
  dialog->setObjectName("input_text_dialog");
  dialog->contents()->addStyleClass("form-group");
  return dialog;
}

}  // namespace

bool show_input_text_dialog(const std::string& title, const std::string& label, const std::string& help,
                            std::string& value, const std::string& pattern) {
  auto dialog = NewDialog(title);
  const InputField field = AddField(*dialog->contents(), label, help, value, pattern, "input_text");
  if (!RunDialog(*dialog, {field})) return false;
  // The entry belongs to the dialog, so it is read before the dialog goes out of scope here.
  value = field.edit->text();
  return true;
}

bool show_input_two_texts_dialog(const std::string& title, const std::string& label1, const std::string& help1,
                                 std::string& value1, const std::string& label2, const std::string& help2,
                                 const std::string& pattern1, const std::string& pattern2, std::string& value2) {
  auto dialog = NewDialog(title);
  webui::WContainerWidget& content = *dialog->contents();
  const InputField one = AddField(content, label1, help1, value1, pattern1, "input_text");
  const InputField two = AddField(content, label2, help2, value2, pattern2, "input_text2");
  // Fields are laid out inline, so these widgets are switched to start on their own lines and keep
  // the second question apart from the first. The casts give the list one element type, and a
  // missing help text is null, hence the test below.
  for (webui::WWidget* widget : {static_cast<webui::WWidget*>(one.help), static_cast<webui::WWidget*>(two.label),
                                 static_cast<webui::WWidget*>(two.help)})
    if (widget) widget->setInline(false);
  if (!RunDialog(*dialog, {one, two})) return false;
  // Both values are written after acceptance, so a cancelled dialog cannot change just one of
  // them.
  value1 = one.edit->text();
  value2 = two.edit->text();
  return true;
}
