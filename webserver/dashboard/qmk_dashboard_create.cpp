// The dashboard's create panel: the jobs in which the user may create batches; a click takes
// the user to the batch creation screen for that job.
#include "qmk_dashboard_app.h"
#include "qmk_dlg_batchname.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_htmldec.h>

#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <core/users/varn_roles.h>
#include <webui/HtmlEscape.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>
#include <webui/WTimer.h>

namespace {

// Lists the jobs in which the user may create batches and takes a click on one to the creation
// screen. PopulateBatchesCreate draws a row per job and binds both of its cells to create_batch.
// That method leaves the job, the optional batch name and the return path in the session, then has
// the session build the next screen.
constexpr const char* kTraceModule = "varn_qmv.exe";
// Asks for a capital letter or digit after any leading _ or -: "_A 1" fits, "__" and "lote" do
// not.
constexpr const char* kDefaultNamePattern = "^[_-]*[A-Z0-9][A-Z0-9 _-]*$";

std::string JobParam(qmk_app& app, const std::string& job_id, const std::string& key, const std::string& fallback) {
  std::string value;
  qmk_job::get_param(app.client(), job_id, key, value, fallback, 0);
  return value;
}

}  // namespace

int qmk_dashboard_app::PopulateBatchesCreate() {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::PopulateBatchesCreate");
  qmk_app* app = App();
  if (!app || !app->has_user()) return 0;
  app->user().save_param("dashboard_current_option", "create");
  if (!content_table) return 0;
  timer_refresh->stop();
  std::lock_guard<qmk_checked_mutex> lock(progress_mutex);
  StartPanel("create_batches", marker_create);
  std::vector<std::string> jobs, descriptions;
  qmv_user::get_user_job_list(app->client(), app->user(), varn_sys_rolname(varn_role_cancreatebatches), jobs,
                              descriptions);
  int row = 0;
  for (size_t i = 0; i < jobs.size() && i < descriptions.size(); ++i) {
    // The id follows the last @, so a name may hold one itself: "a@b@7" gives "a@b" and "7". An
    // entry without @ is skipped and leaves no gap, as `row` moves on only for drawn jobs.
    const size_t at = jobs[i].rfind('@');
    if (at == std::string::npos) continue;
    const std::string name = jobs[i].substr(0, at), id = jobs[i].substr(at + 1);
    webui::WTableCell* icon = content_table->elementAt(row, 0);
    icon->addNew<webui::WText>("<h2><img src='qmv//icons_o/32x32/box_into.png'/></h2>");
    icon->addStyleClass("centered");
    webui::WTableCell* text = content_table->elementAt(row, 1);
    // Escaping comes last, after _htmldec_ws, so nothing that call returns is taken as markup.
    auto* label = text->addNew<webui::WText>("<h3>\"" + webui::escapeHtml(_htmldec_ws(name)) + "\"</h3><h4><small>" +
                                             webui::escapeHtml(_htmldec_ws(descriptions[i])) + "</small></h4>");
    label->setObjectName("dashboard_create_job");
    for (webui::WTableCell* cell : {icon, text}) {
      cell->decorationStyle().setCursor(webui::Cursor::PointingHand);
      // The click gets the name as the list gave it, not as displayed, because create_batch joins
      // it with the id again.
      cell->clicked().connect(bindSafe([this, name, id] { create_batch(name, id); }));
    }
    ++row;
  }
  timer_refresh->start();
  return 1;
}

void qmk_dashboard_app::create_batch(const std::string& job_name, const std::string& job_id) {
  qmk_app* app = App();
  if (!app) return;
  // Cleared first, so a name left from an earlier creation does not pass to a job that asks for
  // none.
  app->create_batch_name.clear();
  app->batch_job_text = job_name + "@" + job_id;
  if (JobParam(*app, job_id, "input_allow_set_batches_name", "0") == "1") {
    qmk_dlg_batchname dialog(
        Loc("Nombre para el nuevo lote"),
        JobParam(*app, job_id, "input_allow_set_batches_name_regexp", kDefaultNamePattern),
        JobParam(*app, job_id, "input_allow_set_batches_name_help", Loc("Mayúsculas, números, espacios o guión bajo")),
        Loc("Aceptar"), Loc("Cancelar"));
    const auto name = dialog.AskName();
    // On cancel the path has not changed and the panel stays; the session keeps the job text but
    // no batch name.
    if (!name) return;
    app->create_batch_name = *name;
  }
  app->return_path = "/Dashboard";
  app->setInternalPath("/create_batch", false);
  // Builds the creation screen, which deletes this one: nothing of it runs afterwards.
  app->OpenCurrentApp("", "");
}
