/*
 * Shows a modal dialog with one text box that starts with the caller's expression and hands the
 * edited text back through the same member. Both the accept button and Enter go through handleOk,
 * the one place where the member is written.
 */
#include "qmk_dlg_regexpedit.h"

#include <webserver/dialogs/qmk_loc_current.h>

#include <core/log/CNFLogAv.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>

namespace {

constexpr const char* kModule = "varn_qmv.exe";

webui::WPushButton* AddButton(webui::WContainerWidget* footer, const std::string& text, const char* icon,
                              const char* name) {
  // The label is passed through the localisation here, so callers give the untranslated text.
  auto* button = footer->addNew<webui::WPushButton>(qmk_loc_current(text));
  button->setIcon(webui::WLink(std::string("qmv/icons_o/24x24/") + icon));
  button->setObjectName(name);
  return button;
}

}  // namespace

qmk_dlg_regexpedit::qmk_dlg_regexpedit(const std::string& title) : webui::WDialog(title) {
  setObjectName("regexpedit");
}

qmk_dlg_regexpedit::~qmk_dlg_regexpedit() = default;

// Each call adds the form and the buttons, so use a new object for each showing.
bool qmk_dlg_regexpedit::ShowDialog() {
  CNFLogAv log(kModule, "qmk_dlg_regexpedit::ShowDialog");
  setWidth(webui::WLength(480));
  auto* form = contents()->addNew<webui::WContainerWidget>()->addNew<webui::WTemplate>(
      "<div class=\"form-horizontal\"><div class=\"form-group\"><div class=\"col-xs-12\">${regexp}</div></div></div>");
  edit_ = form->bindNew<webui::WLineEdit>("regexp", regexp);
  edit_->setObjectName("regexpedit_text");
  AddButton(footer(), "Aceptar", "check.png", "regexpedit_ok")->clicked().connect([this] { handleOk(); });
  AddButton(footer(), "Cancelar", "delete.png", "regexpedit_cancel")->clicked().connect([this] { reject(); });
  contents()->enterPressed().connect([this] { handleOk(); });
  return exec() == webui::DialogCode::Accepted;
}

void qmk_dlg_regexpedit::handleOk() {
  CNFLogAv log(kModule, "qmk_dlg_regexpedit::handleOk");
  // The text is copied before the dialog closes. Cancelling skips this step and leaves the
  // caller's expression as it was.
  regexp = edit_->text();
  accept();
}
