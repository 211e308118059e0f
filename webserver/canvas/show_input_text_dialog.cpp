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

bool show_input_text_dialog(const std::string& title, const std::string& label, const std::string& help,
                            std::string& value, const std::string& pattern) {
  qmk_app& app = *qmk_app::instance();
  auto dialog = std::make_unique<webui::WDialog>(title);
  dialog->setObjectName("input_text_dialog");
  webui::WContainerWidget& content = *dialog->contents();
  content.addStyleClass("form-group");
  auto* caption = content.addWidget(std::make_unique<webui::WLabel>(label, webui::TextFormat::Plain));
  auto* edit = content.addWidget(std::make_unique<webui::WLineEdit>());
  edit->setObjectName("input_text");
  edit->setText(value);
  caption->setBuddy(edit);
  if (!help.empty()) content.addWidget(std::make_unique<webui::WText>(help, webui::TextFormat::Plain));
  auto validator = std::make_shared<webui::WRegExpValidator>(pattern);
  validator->setMandatory(true);
  edit->setValidator(validator);

  auto* accept = dialog->footer()->addWidget(std::make_unique<webui::WPushButton>(qmk_loc(app, "Aceptar")));
  accept->setObjectName("accept");
  accept->setDefault(true);
  auto* cancel = dialog->footer()->addWidget(std::make_unique<webui::WPushButton>(qmk_loc(app, "Cancelar")));
  cancel->setObjectName("cancel");
  webui::WDialog* raw = dialog.get();
  edit->keyWentUp().connect(
      edit->bindSafe([edit, accept] { accept->setDisabled(edit->validate() != webui::ValidationState::Valid); }));
  accept->clicked().connect(raw->bindSafe([raw, edit] {
    if (edit->validate() == webui::ValidationState::Valid) raw->accept();
  }));
  cancel->clicked().connect(raw->bindSafe([raw] { raw->reject(); }));
  content.escapePressed().connect(raw->bindSafe([raw] { raw->reject(); }));
  content.enterPressed().connect(raw->bindSafe([raw, edit] {
    if (edit->validate() == webui::ValidationState::Valid) raw->accept();
  }));
  if (dialog->exec() != webui::DialogCode::Accepted) return false;
  value = edit->text();
  return true;
}
