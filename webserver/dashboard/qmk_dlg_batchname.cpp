/*
 * Asks for a batch name in a modal dialog and gives it back only if it matches a pattern. The
 * constructor builds the field, its help text and the two buttons, and AskName blocks until one of
 * them closes the dialog. In between, each key release validates the field again and updates OK
 * and the colours.
 */
#include "qmk_dlg_batchname.h"

#include <webui/HtmlEscape.h>
#include <webui/WContainerWidget.h>
#include <webui/WKeyEvent.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WRegExpValidator.h>
#include <webui/WText.h>

qmk_dlg_batchname::qmk_dlg_batchname(const std::string& title, const std::string& pattern, const std::string& help,
                                     const std::string& ok_text, const std::string& cancel_text)
    : webui::WDialog(title) {
  setObjectName("batchname_dialog");
  auto ok = std::make_unique<webui::WPushButton>(ok_text);
  ok->setObjectName("batchname_ok");
  ok->setDefault(true);
  // OK starts disabled because nothing has been validated yet; the first key release that leaves a
  // valid name enables it.
  ok->disable();
  // The footer takes ownership of the button; ok_ is a plain pointer that the key handler uses
  // later.
  ok_ = footer()->addWidget(std::move(ok));
  auto cancel = std::make_unique<webui::WPushButton>(cancel_text);
  cancel->setObjectName("batchname_cancel");
  footer()->addWidget(std::move(cancel))->clicked().connect(bindSafe([this] { reject(); }));
  contents()->escapePressed().connect(bindSafe([this] { reject(); }));

  auto* label = contents()->addNew<webui::WLabel>(title);
  auto* box = contents()->addNew<webui::WContainerWidget>();
  name_edit_ = box->addNew<webui::WLineEdit>();
  name_edit_->setObjectName("batchname_edit");
  auto validator = std::make_shared<webui::WRegExpValidator>(pattern);
  // Mandatory makes an empty field fail validation, whatever the pattern accepts.
  validator->setMandatory(true);
  name_edit_->setValidator(validator);
  label->setBuddy(name_edit_);
  help_ = box->addNew<webui::WText>(webui::escapeHtml(help));
  help_->setObjectName("batchname_help");
  help_->setStyleClass("center-block centered label-warning");
  help_->setMargin(webui::WLength(10), webui::WFlags<webui::Side>(webui::Side::Top) | webui::Side::Bottom);
  name_edit_->keyWentUp().connect(bindSafe([this](const webui::WKeyEvent&) { handle_batchname_keyup(); }));
  ok_->clicked().connect(bindSafe([this] { handle_batchname_ok(); }));
}

std::optional<std::string> qmk_dlg_batchname::AskName() {
  // Cancel and Escape both end in reject() and so give nullopt, which differs from an accepted
  // text.
  if (exec() != webui::DialogCode::Accepted) return std::nullopt;
  return name_edit_->text();
}

void qmk_dlg_batchname::handle_batchname_keyup() {
  const webui::ValidationState state = name_edit_->validate();
  ok_->setDisabled(state != webui::ValidationState::Valid);
  const bool invalid = state == webui::ValidationState::Invalid;
  name_edit_->removeStyleClass(invalid ? "has-success" : "has-error");
  name_edit_->addStyleClass(invalid ? "has-error" : "has-success");
  help_->removeStyleClass(invalid ? "label-success" : "label-warning");
  help_->addStyleClass(invalid ? "label-warning" : "label-success");
}

void qmk_dlg_batchname::handle_batchname_ok() {
  // Validated again because the button's state dates from the last key release, and the text can
  // change without one, for example by pasting with the mouse.
  if (name_edit_->validate() == webui::ValidationState::Valid) accept();
}
