/*
 * Fills the dashboard's table with the batches of the user's export list and opens the export
 * reports of a batch. Populate draws one row per batch, whose look and report link depend on the
 * export status. A click on an enabled link goes through the dashboard with the batch's name and
 * job key; ViewExportReport then finds the report files on disk, lets the user choose when there
 * are several, and shows the text. The table, timer, mutex and translations belong to the
 * dashboard.
 */
#include "qmk_export_panel.h"

#include "qmk_batch_row_text.h"
#include "qmk_dashboard_app.h"

#include <webserver/dialogs/qmk_dlg_info.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>

#include <common/FileListing.h>
#include <common/PathUtils.h>
#include <common/Utf16Text.h>
#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WAnchor.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>
#include <webui/WTimer.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// The walk ends after the row that has more than this many rows before it.
constexpr size_t kShownBeforeLimit = 200;

// How a row looks for a status. A null icon means that the row gets neither icon nor colour, and
// row_class is then null too.
struct StateLook {
  const char* icon;
  const char* row_class;
  bool has_report;
};

StateLook LookOf(const std::string& status) {
  if (status == "ready_to_export") return {"hourglass.png", "warning", false};
  // A failed export has a report as well as a finished one; a batch still waiting has none.
  if (status == "exported") return {"box_software.png", "success", true};
  if (status == "export_error_status") return {"error.png", "danger", true};
  return {nullptr, nullptr, false};
}

}  // namespace

int qmk_export_panel::Populate() {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::PopulateExportBatches");
  qmk_app* app = dashboard_.App();
  if (!app || !app->has_user()) return 0;
  // Remembers this panel as the user's current dashboard option, even if there is no table to draw
  // in yet.
  app->user().save_param("dashboard_current_option", "for_export");
  if (!dashboard_.content_table) return 0;
  // The refresh timer is stopped while the table is rebuilt and started again at the end; the
  // early returns above leave it as it was.
  dashboard_.timer_refresh->stop();
  std::lock_guard<qmk_checked_mutex> lock(dashboard_.progress_mutex);
  dashboard_.StartPanel("for_export", dashboard_.marker_for_export);
  std::vector<qmk_batch_entry> entries;
  qmv_user::get_user_batch_in_export_list(app->client(), app->user(), entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    AddBatch(static_cast<int>(i), entries[i]);
    // First true at index 201, when rows 0 to 201 are filled: the message then says 202 and goes
    // into row 202, just below the last batch.
    if (i > kShownBeforeLimit) {
      std::string message = dashboard_.Loc("Visualizando los últimos %d lotes exportados");
      if (const size_t at = message.find("%d"); at != std::string::npos) message.replace(at, 2, std::to_string(i + 1));
      dashboard_.content_table->elementAt(static_cast<int>(i) + 1, 1)
          ->addNew<webui::WText>("<h3>" + webui::escapeHtml(message) + "</h3>")
          ->setObjectName("dashboard_export_limit");
      break;
    }
  }
  entries.clear();
  dashboard_.timer_refresh->start();
  return 1;
}

// Column 0 gets the state icon, column 1 the text, the dashboard's own links and last the report
// link. The row must match the entry's place in the list, as the limit message counts on it.
void qmk_export_panel::AddBatch(int row, const qmk_batch_entry& entry) {
  qmk_app& app = *dashboard_.App();
  webui::WTable* content = dashboard_.content_table;
  const StateLook look = LookOf(entry.status);
  webui::WTableCell* icon_cell = content->elementAt(row, 0);
  icon_cell->setStyleClass("centered");
  // Any status that LookOf does not know leaves the icon cell empty and the row without a colour.
  if (look.icon) {
    icon_cell->addNew<webui::WText>("<h2><img src='" + qmk_res_folder() + "icons_o/32x32/" + look.icon + "'/></h2>")
        ->setObjectName("dashboard_export_state");
    content->rowAt(row)->setStyleClass(look.row_class);
  }
  const qmk_batch_row_text texts(entry, app.user().get_username(),
                                 qmk_batch_row_text::DateText(app.client(), entry.time_stamp),
                                 [this](const std::string& text) { return dashboard_.Loc(text); });
  webui::WTableCell* cell = content->elementAt(row, 1);
  cell->addNew<webui::WText>(texts.ExportText())->setObjectName("dashboard_export_text");
  dashboard_.AddRowLinks(cell, entry);
  AddReportLink(row, entry);
}

void qmk_export_panel::AddReportLink(int row, const qmk_batch_entry& entry) {
  const bool has_report = LookOf(entry.status).has_report;
  const std::string text =
      dashboard_.Loc(has_report ? "Ver informe de salida" : "El lote esta pendiente de expotación");
  auto* link = dashboard_.content_table->elementAt(row, 1)->addNew<webui::WAnchor>(
      webui::WLink("#"), "<img src='qmv/icons_o/16x16/information.png'/>&nbsp;" + webui::escapeHtml(text));
  link->setObjectName("dashboard_export_report");
  if (!has_report) {
    // A batch without a report still shows the link, greyed out and with the pending text, and no
    // click handler is connected.
    link->disable();
    link->addStyleClass("disabled text-muted");
    link->setAttributeValue("aria-disabled", "true");
    return;
  }
  // Name and job key are copied into the handler because the entry belongs to the list that
  // Populate empties, long before a click can come.
  link->clicked().connect(dashboard_.bindSafe(
      [this, name = entry.batch_name, job_key = entry.JobKey()] { dashboard_.ViewExportReport(name, job_key); }));
}

std::vector<std::string> qmk_export_panel::ReportFiles(const std::string& job_config_dir,
                                                       const std::string& batch_name) {
  std::string folder = job_config_dir;
  AddPathSeparator(folder);
  std::vector<std::string> files;
  ListFiles(folder + "Reports/" + batch_name + "/*_Report.xml", files, false, 0, "", "");
  return files;
}

// Reads a whole report as UTF-8 with uniform line ends. False means that the file could not be
// opened, and `text` is then left as it was.
bool qmk_export_panel::ReadReport(const std::string& path, std::string& text) {
  // Opened as binary so that the conversion below gets the file's bytes unchanged.
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream lines(UnicodeFileTextToUtf8(bytes));
  text.clear();
  bool first = true;
  for (std::string line; std::getline(lines, line);) {
    // getline splits at "\n" alone, so a "\r" before it is removed here and "\r\n" is put between
    // lines. "a\nb\r\n" becomes "a\r\nb": mixed line ends are evened out and the last one is
    // dropped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!first) text += "\r\n";
    text += line;
    first = false;
  }
  return true;
}

// Returns 1 after the report was shown, and 0 when there is no session, the job does not load, no
// report exists, the choice is cancelled or the file cannot be read. Only the missing report gets
// a message here.
int qmk_export_panel::ViewExportReport(const std::string& batch_name, const std::string& job_key) {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::ViewExportReport");
  qmk_app* app = dashboard_.App();
  if (!app) return 0;
  C_Varnex_Job job(app->client(), 0);
  if (!job.Load(job_key, "", 1, 0)) return 0;
  // The job's configuration folder may contain path variables, so they are resolved before the
  // search.
  const std::vector<std::string> files = ReportFiles(app->client().CheckPathVars(job.GetJobConfigDir(), 0), batch_name);
  if (files.empty()) {
    webui::WMessageBox::show(dashboard_.Loc("Acción"), webui::escapeHtml(dashboard_.Loc("No hay informe de salida")),
                             webui::StandardButton::Ok);
    return 0;
  }
  // A single report opens without asking; an empty string stands for a cancelled choice.
  const std::string chosen = files.size() == 1 ? files.front() : ChooseReport(files);
  std::string text;
  if (chosen.empty() || !ReadReport(chosen, text)) return 0;
  qmk_dlg_info dialog(dashboard_.Loc("Informe de salida"));
  dialog.setObjectName("dashboard_export_report_dialog");
  dialog.ShowDialog(text);
  return 1;
}

std::string qmk_export_panel::ChooseReport(const std::vector<std::string>& files) {
  webui::WDialog dialog(dashboard_.Loc("Seleccione informe"));
  dialog.setObjectName("dashboard_export_choose");
  auto* choice = dialog.contents()->addNew<webui::WComboBox>();
  choice->setObjectName("dashboard_export_choice");
  // The list shows file titles without folder or extension; the full path is put together again at
  // the end.
  for (const std::string& file : files) choice->addItem(GetFileTitlePart(file));
  auto* ok = dialog.footer()->addNew<webui::WPushButton>(dashboard_.Loc("Aceptar"));
  ok->setObjectName("dashboard_export_choose_ok");
  ok->setIcon(webui::WLink("qmv/icons_o/24x24/ok.png"));
  // Capturing the local dialog by reference works because exec() blocks in this method while the
  // buttons can be clicked.
  ok->clicked().connect([&dialog] { dialog.accept(); });
  auto* cancel = dialog.footer()->addNew<webui::WPushButton>(dashboard_.Loc("Cancelar"));
  cancel->setObjectName("dashboard_export_choose_cancel");
  cancel->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  cancel->clicked().connect([&dialog] { dialog.reject(); });
  if (dialog.exec() != webui::DialogCode::Accepted || choice->currentIndex() < 0) return "";
  // Takes the folder from the first file, since the search looked in one batch folder, and puts
  // back the extension that its pattern demands: the choice "X_Report" gives that folder plus
  // "/X_Report.xml".
  return GetFolderPart(files.front()) + "/" + choice->currentText() + ".xml";
}
