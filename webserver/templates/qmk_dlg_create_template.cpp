/*
 * Builds and runs the modal form that stores a new data template. ShowDialog lays out the contents
 * from an HTML template, binds the input widgets into it and then waits in exec(). While it waits,
 * the Crear button and the Enter key both lead to handleOk, which copies the entries into a
 * qmk_datatemplate and accepts the dialog only when save() succeeds. The widget pointers handleOk
 * reads are set in ShowDialog, so it must not run earlier.
 */
#include "qmk_dlg_create_template.h"

#include "qmk_templates_widgets.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/job/qmk_datatemplate.h>
#include <core/log/CNFLogAv.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>
#include <webui/WTextArea.h>

namespace {

constexpr int kWidth = 640;

// The names given here must match those ShowDialog binds: "name", "xsd", "description" and
// "copyfrom" for the widgets, and "createcopy" for the second heading's text.
std::string FormText() {
  return qmk_form_heading("Template Info") + "<div class=\"form-horizontal\">" + qmk_form_row("name") +
         qmk_form_row("xsd") + qmk_form_row("description") + "</div>" + qmk_form_heading("${createcopy}") +
         qmk_form_row("copyfrom") + "<div class=\"form-horizontal\"></div>";
}

std::string Loc(const std::string& text) { return qmk_loc(*qmk_app::instance(), text); }

webui::WPushButton* FooterButton(webui::WDialog& dialog, const char* text, const char* icon, const char* name) {
  auto* button = dialog.footer()->addNew<webui::WPushButton>(Loc(text));
  button->setIcon(webui::WLink(icon));
  button->setObjectName(name);
  return button;
}

}  // namespace

qmk_dlg_create_template::qmk_dlg_create_template(const std::string& title, const std::string& program_folder)
    : webui::WDialog(title), program_folder_(program_folder) {
  setObjectName("qmk_dlg_create_template");
}

qmk_dlg_create_template::~qmk_dlg_create_template() = default;

bool qmk_dlg_create_template::ShowDialog() {
  CNFLogAv log("varn_qmv.exe", "qmk_dlg_create_template::ShowDialog");
  setWidth(webui::WLength(kWidth));
  form_ = contents()->addNew<webui::WTemplate>(FormText());
  form_->addFunction("id", &webui::WTemplate::Functions::id);
  // Bound as plain text, so characters such as "<" in a translation are not taken as markup.
  for (const auto& [variable, text] : std::initializer_list<std::pair<const char*, const char*>>{
           {"createcopy", "Crear una copia desde otra plantilla"},
           {"label_name", "Nombre plantilla"},
           {"label_xsd", "Xsd Plantilla"},
           {"label_description", "Descripción"},
           {"label_copyfrom", "Plantilla origen:"}})
    form_->bindString(variable, Loc(text), webui::TextFormat::Plain);
  name_ = form_->bindNew<webui::WLineEdit>("name");
  name_->setObjectName("template_name");
  xsd_ = form_->bindNew<webui::WComboBox>("xsd");
  xsd_->setObjectName("template_xsd");
  for (const std::string& file : qmk_datatemplate::SchemaFiles(program_folder_)) xsd_->addItem(file);
  // Preselects the first schema file; with no files the index is -1, which means no selection.
  xsd_->setCurrentIndex(xsd_->count() > 0 ? 0 : -1);
  description_ = form_->bindNew<webui::WTextArea>("description");
  description_->setObjectName("template_description");
  copyfrom_ = form_->bindNew<webui::WComboBox>("copyfrom");
  copyfrom_->setObjectName("template_copyfrom");
  copyfrom_->disable();
  help_ = FooterButton(*this, "Ayuda", "qmv/icons_o/24x24/question.png", "template_help");
  create_ = FooterButton(*this, "Crear", "qmv/icons_o/24x24/text_tree.png", "template_create");
  cancel_ = FooterButton(*this, "Cancelar", "qmv/icons_o/24x24/delete.png", "template_cancel");
  contents()->enterPressed().connect(bindSafe([this] { handleOk(); }));
  create_->clicked().connect(bindSafe([this] { handleOk(); }));
  cancel_->clicked().connect(bindSafe([this] { reject(); }));
  // exec() returns once accept() or reject() has been called, so the widgets stay in use until
  // then.
  return exec() == webui::DialogCode::Accepted;
}

void qmk_dlg_create_template::handleOk() {
  CNFLogAv log("varn_qmv.exe", "qmk_dlg_create_template::handleOk");
  qmk_app& app = *qmk_app::instance();
  // Checked at each attempt to create, not when the dialog opens. A refusal returns before
  // anything is stored and leaves the dialog open.
  if (!qmk_require_administrator(app)) return;
  qmk_datatemplate created(app.client(), program_folder_);
  created.name = name_->text();
  created.description = description_->text();
  created.xsd_file = xsd_->currentText();
  if (created.save()) {
    accept();
    return;
  }
  // Escaped because the message box text may be read as markup: a "<" in the reason has to arrive
  // as "&lt;" to be displayed.
  webui::WMessageBox::show("Error", HtmlEscaped(created.GetLastError()), webui::StandardButton::Ok);
}
