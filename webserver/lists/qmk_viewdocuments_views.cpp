// The job's saved views: loading one into the definition, saving the definition as a new
// view, updating and deleting the current one (administrators only, checked here).

#include "qmk_viewdocuments_app.h"

#include "varn_docview_xml.h"

#include <webserver/canvas/show_input_text_dialog.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_loc.h>

#include <common/GuidString.h>
#include <common/HtmlEscape.h>
#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <webui/WMessageBox.h>

namespace {

qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

std::string JobIdOf(const std::string& job) {
  const size_t at = job.find('@');
  return at == std::string::npos ? job : job.substr(at + 1);
}

void ShowError(const std::string& caption, const std::string& description) {
  webui::WMessageBox::show(Loc(caption), HtmlEscaped("Source : database -Description : " + description),
                           webui::StandardButton::Ok);
}

bool Confirmed() { return qmk_confirmed({"Acción", "¿Está seguro?"}); }

void Notice(const std::string& text) {
  webui::WMessageBox::show(Loc("Atención"), Loc(text), webui::StandardButton::Ok);
}

}  // namespace

int qmk_viewdocuments_app::load_current_view_fromXML() {
  // With no current view there is nothing to load, so the definition stays as it is and the call
  // counts as done.
  if (current_view_id.empty()) return 1;
  std::string xml;
  try {
    qmk_recordset rs(App().client());
    rs.add_param_id("view", current_view_id);
    // A failed select is thrown so that it ends in the same dialog as an exception from the
    // database layer.
    if (!rs.do_select("SELECT view_xml FROM qmv_jobs_docviews WHERE view_id = :view"))
      throw std::runtime_error(rs.last_error());
    if (!rs.is_eof()) xml = rs.get_val_string("view_xml");
  } catch (const std::exception& e) {
    ShowError("Error cargando vista", e.what());
    return 0;
  }
  // A view id without a row, or with an empty view_xml, ends here with 0 and no message; the
  // database error above does show one.
  if (xml.empty()) return 0;
  std::string error;
  if (!varn_docview_apply_xml(xml, view_, error)) {
    webui::WMessageBox::show(Loc("Error cargando vista"), HtmlEscaped(error), webui::StandardButton::Ok);
    return 0;
  }
  return 1;
}

int qmk_viewdocuments_app::save_as() {
  if (!qmk_require_administrator(App())) return 0;
  std::string name;
  // Cancelling the dialog or leaving the name empty ends the command before anything is written.
  if (!show_input_text_dialog(Loc("Salvar vista como"), Loc("Nombre"), "", name, "(.+)") || name.empty()) return 0;
  // The id is made here, not by the database, so that the same value can select the new view after
  // the insert.
  const std::string view_id = varn_canonical_id(NewGuidString());
  long long inserted = 0;
  try {
    qmk_recordset rs(App().client());
    // current_job is a key of name and id joined by '@', and the table takes only the id:
    // "Facturas@AAAA" is stored as "AAAA".
    rs.add_param_id("job", JobIdOf(current_job));
    rs.add_param("view", view_id);
    rs.add_param("name", name);
    rs.add_param("xml", varn_docview_to_xml(view_));
    // The current time is an SQL expression that differs by engine, so it is joined into the
    // statement text, while the job, id, name and XML are bound as parameters.
    inserted = rs.execute_or_throw(
        "INSERT INTO qmv_jobs_docviews (job_id, view_id, name, view_xml, created) VALUES "
        "(:job, :view, :name, :xml, " +
        App().client().db()->dialect().Now() + ")");
  } catch (const std::exception& e) {
    ShowError("Error creando vista", e.what());
    // The result tells whether the command went as far as the database: 0 when it was refused or
    // cancelled, 1 from there on, also after an error was shown.
    return 1;
  }
  if (inserted == 1) select_job(current_job, view_id);
  return 1;
}

int qmk_viewdocuments_app::update_view() {
  // The administrator check comes first, so a user who is refused never sees the question.
  if (!qmk_require_administrator(App()) || !Confirmed()) return 0;
  long long updated = 0;
  try {
    qmk_recordset rs(App().client());
    rs.add_param("xml", varn_docview_to_xml(view_));
    rs.add_param_id("view", current_view_id);
    updated = rs.execute_or_throw("UPDATE qmv_jobs_docviews SET view_xml = :xml WHERE view_id = :view");
  } catch (const std::exception& e) {
    ShowError("Error creando vista", e.what());
    return 1;
  }
  if (updated == 1) Notice("Vista actualizada");
  return 1;
}

int qmk_viewdocuments_app::delete_current_view() {
  if (current_view_id.empty() || !qmk_require_administrator(App()) || !Confirmed()) return 0;
  long long deleted = 0;
  try {
    qmk_recordset rs(App().client());
    rs.add_param_id("view", current_view_id);
    deleted = rs.execute_or_throw("DELETE FROM qmv_jobs_docviews WHERE view_id = :view");
  } catch (const std::exception& e) {
    ShowError("Error eliminando vista", e.what());
    return 1;
  }
  // The id is cleared before the job is selected again without a view, so that the screen no
  // longer refers to the deleted row.
  if (deleted == 1) {
    Notice("Vista eliminada");
    current_view_id.clear();
    select_job(current_job, "");
  }
  return 1;
}
