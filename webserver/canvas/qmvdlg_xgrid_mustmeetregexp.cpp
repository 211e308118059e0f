/*
 * Edits a regular expression and three flags in a modal form. ShowDialog fills the widgets from
 * the public values, wires the buttons and Enter, and waits in exec. Accepting goes through
 * handleOk, which copies the widgets back into those values; cancelling skips that copy.
 */
#include "qmvdlg_xgrid_mustmeetregexp.h"

#include "qmk_imagew_canvas.h"

#include <webui/WCheckBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WTemplate.h>

namespace {

// Each ${name} must match a name bound in ShowDialog, either directly or through AddFlag; rename
// both together.
constexpr const char* kForm =
    "\t<div class=\"form-horizontal\">"
    "\t\t<div class=\"form-group\"><div class=\"col-xs-12\">${regexp}</div></div>"
    "\t\t<div class=\"form-group\"><div class=\"col-xs-12\">${ifnotfounddelete}</div></div>"
    "\t\t<div class=\"form-group\"><div class=\"col-xs-12\">${ifnotfoundignore}</div></div>"
    "\t\t<div class=\"form-group\"><div class=\"col-xs-12\">${fullline}</div></div>"
    "\t</div>";

webui::WPushButton* AddButton(webui::WContainerWidget* footer, const char* text, const char* icon, const char* name) {
  auto* button = footer->addNew<webui::WPushButton>(CanvasText(text));
  button->setIcon(webui::WLink(std::string("qmv/icons_o/24x24/") + icon));
  button->setObjectName(name);
  return button;
}

}  // namespace

qmvdlg_xgrid_mustmeetregexp::qmvdlg_xgrid_mustmeetregexp(const std::string& title) : webui::WDialog(title) {
  setObjectName("xgrid_mustmeetregexp");
}

qmvdlg_xgrid_mustmeetregexp::~qmvdlg_xgrid_mustmeetregexp() = default;

// Needs form_ to be set already. The variable serves as the placeholder in the form and as the end
// of the object name: "fullline" gives "xgrid_regexp_fullline".
webui::WCheckBox* qmvdlg_xgrid_mustmeetregexp::AddFlag(const char* variable, const char* caption, int value) {
  auto* box = form_->bindNew<webui::WCheckBox>(variable, CanvasText(caption));
  box->setObjectName(std::string("xgrid_regexp_") + variable);
  box->setChecked(value == 1);
  return box;
}

// Each call adds another form and another pair of buttons, so use a fresh dialog object for each
// question.
bool qmvdlg_xgrid_mustmeetregexp::ShowDialog() {
  setWidth(webui::WLength(480));
  auto container = std::make_unique<webui::WContainerWidget>();
  form_ = container->addNew<webui::WTemplate>(kForm);
  edit_ = form_->bindNew<webui::WLineEdit>("regexp", regexp);
  edit_->setObjectName("xgrid_regexp_text");
  delete_row_ = AddFlag("ifnotfounddelete", "Si no cumple la expresión eliminar la fila", ifnotfounddelete);
  ignore_column_ = AddFlag("ifnotfoundignore", "Si no cumple la expresión ignorar columna", ifnotfoundignore);
  full_line_ = AddFlag("fullline", "Usar líneas completas en lugar de palabras", fullline);
  // Moving the container hands over ownership without relocating the widgets, so form_, edit_ and
  // the flag pointers stay valid.
  contents()->addWidget(std::move(container));
  AddButton(footer(), "Aceptar", "check.png", "xgrid_regexp_ok")->clicked().connect([this] { handleOk(); });
  AddButton(footer(), "Cancelar", "delete.png", "xgrid_regexp_cancel")->clicked().connect([this] { reject(); });
  contents()->enterPressed().connect([this] { handleOk(); });
  return exec() == webui::DialogCode::Accepted;
}

// The values are stored before accept, because accepting ends exec and the opener reads them as
// soon as ShowDialog returns.
void qmvdlg_xgrid_mustmeetregexp::handleOk() {
  regexp = edit_->text();
  ifnotfounddelete = delete_row_->isChecked() ? 1 : 0;
  ifnotfoundignore = ignore_column_->isChecked() ? 1 : 0;
  fullline = full_line_->isChecked() ? 1 : 0;
  accept();
}
