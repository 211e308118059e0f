// The dashboard's pending-notes panel: the pending notes of document types, then of
// documents, that the user may see, each with its state menu and a link that opens its batch
// in the workspace on the note's document type or document; at most 202 rows a list.
#include "qmk_dashboard_app.h"
#include "qmk_pending_notes.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_htmldec.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/verify/qmk_table_notes.h>

#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WAnchor.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WText.h>
#include <webui/WTimer.h>

#include <ctime>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// A list ends after the row that has more than this many rows shown before it.
constexpr int kShownBeforeLimit = 200;

std::string Shown(const std::string& text) { return webui::escapeHtml(_htmldec_ws(text)); }

std::string NoteDate(const std::optional<std::tm>& date) {
  if (!date) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &*date);
  return text;
}

std::string Heading(const qmk_pending_notes::Row& row) {
  return "<h4><strong>" + Shown(row.usrname) + " <em>(" + Shown(NoteDate(row.notedate)) +
         ")</em></strong></h4><h5><strong>" + Shown(row.job_name) + "/" + Shown(row.batch_name) + "</strong></h5>";
}

}  // namespace

int qmk_dashboard_app::PopulatePendingNotes() {
  CNFLogAv log(kTraceModule, "qmk_dashboard_app::PopulatePendingNotes");
  qmk_app* app = App();
  if (!app || !app->has_user()) return 0;
  app->user().save_param("dashboard_current_option", "pending_notes");
  if (!content_table) return 0;
  timer_refresh->stop();
  std::lock_guard<qmk_checked_mutex> lock(progress_mutex);
  StartPanel("pending_notes", marker_pending_notes);
  const qmk_pending_notes::Filter filter = qmk_pending_notes::FilterOf(app->user());
  int row = AddNotesHeader(0, "form.png", "Notas de tipos de documento");
  row = AddNoteRows(row, qmk_pending_notes::kTypeNotes, filter);
  row = AddNotesHeader(row, "document_attachment.png", "Notas de documentos");
  AddNoteRows(row, qmk_pending_notes::kDocumentNotes, filter);
  return 1;
}

int qmk_dashboard_app::AddNotesHeader(int row, const std::string& icon, const std::string& title) {
  content_table->elementAt(row, 0)->addNew<webui::WText>("<h2><img src='" + qmk_res_folder() + "icons_o/32x32/" + icon +
                                                         "'/></h2>");
  content_table->elementAt(row, 1)
      ->addNew<webui::WText>("<h3><strong>" + Shown(Loc(title)) + "</strong></h3>")
      ->setObjectName("dashboard_notes_header");
  return row + 1;
}

// The rows of one list from `row` on; the next free row. A database error ends the list.
int qmk_dashboard_app::AddNoteRows(int row, const char* table, const qmk_pending_notes::Filter& filter) {
  qmk_app& app = *App();
  std::vector<qmk_pending_notes::Row> notes;
  try {
    notes = qmk_pending_notes::Read(app.client(), table, app.user().id());
  } catch (const std::exception& error) {
    app.ReportDbError("qmk_dashboard_app::PopulatePendingNotes", table, error.what());
    return row;
  }
  int shown = 0;
  for (const qmk_pending_notes::Row& note : notes) {
    if (!filter.Accepts(note)) continue;
    AddNoteRow(row++, table, note);
    if (shown++ > kShownBeforeLimit) {
      std::string message = Loc("Visualizando las última(s) %d notas");
      const size_t at = message.find("%d");
      if (at != std::string::npos) message.replace(at, 2, std::to_string(shown));
      content_table->elementAt(row++, 1)
          ->addNew<webui::WText>("<h3>" + webui::escapeHtml(message) + "</h3>")
          ->setObjectName("dashboard_notes_limit");
      break;
    }
  }
  return row;
}

void qmk_dashboard_app::AddNoteRow(int row, const std::string& table, const qmk_pending_notes::Row& note) {
  webui::WTableCell* state_cell = content_table->elementAt(row, 0);
  state_cell->addStyleClass("centered");
  auto* state = state_cell->addNew<webui::WPushButton>();
  state->setObjectName("dashboard_note_state");
  state->setIcon(qmk_table_notes::StateIcon("PENDING"));
  qmk_table_notes::AddStateMenu(state, table, note.noteguid);
  webui::WTableCell* text_cell = content_table->elementAt(row, 1);
  text_cell->addNew<webui::WText>(Heading(note))->setObjectName("dashboard_note_heading");
  // The note's own markup passes the kit's allow-list.
  text_cell->addNew<webui::WText>(note.note, webui::TextFormat::XHTML)->setObjectName("dashboard_note_text");
  auto* link =
      text_cell->addNew<webui::WAnchor>(webui::WLink("#"), "<img src='qmv/icons_o/24x24/folder_out.png'/>&nbsp;" +
                                                               webui::escapeHtml(Loc("Ir al documento")) + "&nbsp;");
  link->setObjectName("dashboard_note_open");
  const bool type_note = table == qmk_pending_notes::kTypeNotes;
  link->clicked().connect(
      bindSafe([type_note, parent = note.typeguid, batch = note.batch_name,
                job_key = note.job_name + "@" + note.id_job] { OpenNoteDocument(type_note, parent, batch, job_key); }));
}

// A document-type note opens its batch on the documents of that type, a document note on
// that document.
void qmk_dashboard_app::OpenNoteDocument(bool type_note, const std::string& parent_id, const std::string& batch_name,
                                         const std::string& job_key) {
  qmk_app* app = qmk_app::instance();
  if (!app) return;
  if (type_note) {
    app->doctype_review = parent_id;
  } else {
    app->doctype_review.clear();
    app->document_filter = parent_id;
  }
  OpenItem(batch_name, job_key, "template_config", "/IndexView");
}
