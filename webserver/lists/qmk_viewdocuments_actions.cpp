// The document list's actions on the selected documents: the page preview and the buttons'
// state, the request of a batch another session holds, opening a document in the
// verification workspace, the document's history and a new state for the documents' batches.

#include "qmk_viewdocuments_app.h"

#include "qmk_batch_status_change.h"
#include "varn_DocList_Model.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>
#include <webserver/verify/qmk_history_obj.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_dbfs.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/DbCatalog.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTableView.h>

#include <cstdio>
#include <filesystem>
#include <set>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";

qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// Drops braces wherever they stand, so "{1A2B}" and "1A2B" both give "1A2B" and ids can be kept in
// one form.
std::string WithoutBraces(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '{' && c != '}') plain += c;
  return plain;
}

// The first page of the document in its batch's tree (read without checking the batch out);
// empty when the batch, the document or its pages are missing.
std::string FirstPageImage(const varn_docview_document& document, const std::string& doc_id) {
  C_Varnex_Batch batch(App().client(), 1, nullptr);
  if (!batch.Load(document.job_key(), document.batch_name, 1, 0, "")) return "";
  varn_fs& tree = batch.GetFS();
  for (int d = 0; d < tree.get_item_count(); ++d) {
    varn_item* item = tree.get_item(d);
    // Documents whose state is not 0 are passed over, and so are such pages further down.
    if (!item || item->get_state() != 0) continue;
    // Either match is enough: an item is skipped when its directory id differs and its guid
    // differs too.
    if (item->get_DirectoryId() != document.doc_dirid && !varn_compare_ids(item->get_guid(), doc_id)) continue;
    for (int p = 0; p < item->get_item_count(); ++p) {
      varn_item* page = item->get_item(p);
      if (page && page->get_state() == 0) return page->get_ImageFile();
    }
    // The document was found but has no page in state 0. The search ends here and does not go on
    // to another document.
    return "";
  }
  return "";
}

}  // namespace

// Finds the job and batch of a document. The inner joins give a row when the document is in the
// status table and also in the table of the current job, so current_job must be the job the list
// is showing. An empty result means either no such row or a failed query; the failure has then
// been reported under the caller's name, passed in method.
std::optional<varn_docview_document> qmk_viewdocuments_app::LookupDocument(const std::string& doc_id,
                                                                           const std::string& method) {
  // The job's text has the form name@id and its table is named after the first part: "facturas@12"
  // gives "facturas", and a text without '@' is used whole. A table name cannot be bound as a
  // parameter, hence the quoting; the document id below is bound.
  const std::string table = DbCatalog::Quote(varn_dbfs::job_table(current_job.substr(0, current_job.find('@'))));
  try {
    qmk_recordset rs(App().client());
    rs.add_param_id("id_doc", doc_id);
    if (!rs.do_select("SELECT j.job_name, j.id_job, d.id_doc, d.doc_dirid, b.batch_name, jt.docpos, d.doc_pages, "
                      "b.id_batch FROM qmv_batches_status b INNER JOIN qmv_doc_status d ON b.id_batch = d.id_batch "
                      "INNER JOIN " +
                      table +
                      " jt ON d.id_doc = jt.iddoc INNER JOIN qmv_jobs j ON b.id_job = j.id_job "
                      "WHERE d.id_doc = :id_doc"))
      throw std::runtime_error(rs.last_error());
    if (rs.is_eof()) return std::nullopt;
    varn_docview_document document;
    document.job_name = rs.get_val_string("job_name");
    document.id_job = WithoutBraces(rs.get_val_string("id_job"));
    document.id_batch = WithoutBraces(rs.get_val_string("id_batch"));
    document.batch_name = rs.get_val_string("batch_name");
    document.doc_dirid = static_cast<int>(rs.get_val_int("doc_dirid"));
    return document;
  } catch (const std::exception& e) {
    App().ReportDbError(method, "database", e.what());
    return std::nullopt;
  }
}

void qmk_viewdocuments_app::ShowPreview(const varn_docview_document& document, const std::string& doc_id) {
  if (!viewer) return;
  const std::string image = FirstPageImage(document, doc_id);
  // When no image file is found SetImage is not called, and the viewer keeps what it had.
  if (!image.empty() && std::filesystem::exists(image)) viewer->SetImage(image, nullptr);
}

void qmk_viewdocuments_app::handle_selection_changed() {
  if (!table || !table_model) return;
  const auto selected = table->selectedIndexes();
  // An empty selection returns before anything changes, so current_docid keeps the last document
  // and the open and request buttons still act on it.
  if (selected.empty()) return;
  // With several rows selected, the first index of the selection decides which document is
  // previewed.
  const std::string doc_id = table_model->DocId(selected.begin()->row());
  if (!doc_id.empty()) {
    if (auto document = LookupDocument(doc_id, "qmk_viewdocuments_app::handle_selection_changed")) {
      // Reached when the lookup succeeded, so current_docid does not move to a document that could
      // not be found. The parameter lets CreateAppView restore it later.
      current_docid = doc_id;
      App().user().set_param("current_docid", current_docid);
      ShowPreview(*document, doc_id);
    }
  }
  UpdateButtonsState();
}

void qmk_viewdocuments_app::UpdateButtonsState() {
  if (open_button) open_button->setDisabled(current_docid.empty());
  bool typed = false;
  // One search box with text is enough to show the button that clears them; once one is found the
  // others are not read.
  for (const auto& [column, box] : search_boxes) typed = typed || !box->text().empty();
  if (clear_search_button) clear_search_button->setHidden(!typed);
}

int qmk_viewdocuments_app::request_batch(const std::string& doc_id) {
  if (doc_id.empty()) return 1;
  const auto document = LookupDocument(doc_id, "qmk_viewdocuments_app::request_batch");
  if (!document) return 1;
  current_docid = doc_id;
  qmk_app& app = App();
  const std::string lock_text = document->batch_key();
  std::string session_id, user_name;
  // The call fills session_id and user_name with the holder of the lock, and the request is
  // addressed to that session. If nobody holds the batch there is nobody to ask, and the user is
  // told so.
  if (app.batch_locked_by_user(lock_text, session_id, user_name))
    app.RequestBatch(session_id, user_name, lock_text, 1);
  else
    webui::WMessageBox::show(
        Loc("Atención"),
        HtmlEscaped(qmk_fill_text(Loc("El lote '%s' no esta bloqueado por un usuario"), {document->batch_name})),
        webui::StandardButton::Ok);
  return 1;
}

// Hands the document over to the verification workspace. The batch is located before the session
// is touched, so a job that does not load leaves the previously open batch and its settings in
// place. The fields assigned after that describe what the workspace is to show and must be set
// before OpenCurrentApp.
int qmk_viewdocuments_app::open_document(const std::string& doc_id) {
  if (doc_id.empty()) return 1;
  const auto document = LookupDocument(doc_id, "qmk_viewdocuments_app::open_document");
  if (!document) return 1;
  qmk_app& app = App();
  const qmk_open_batch batch = qmk_open_batch::Locate(document->batch_key(), app.client());
  if (batch.empty() || batch.config_path().empty()) return 1;  // the job does not load
  app.doctype_review.clear();
  app.document_filter = doc_id;
  app.open_batch = batch;
  app.batch_job_text = document->job_key();
  app.workspace_mode = app.user().IsEditor() ? "template_config" : "data_entry";
  app.return_path = "/DocumentsView";
  app.origin_marker.clear();
  app.user().save_param("lastopenedbatch", document->batch_key());
  app.OpenCurrentApp("/internalredirect", "/IndexView");
  return 1;
}

// Works on the selected row and not on current_docid, so unlike opening or requesting it does
// nothing without a selection.
void qmk_viewdocuments_app::show_document_history() {
  if (!table || !table_model) return;
  const auto selected = table->selectedIndexes();
  if (selected.empty()) return;
  const std::string doc_id = table_model->DocId(selected.begin()->row());
  if (doc_id.empty()) return;
  qmk_app& app = App();
  qmk_history_obj dialog(qmk_fill_text(Loc("Historial (%s)"), {app.user().get_username()}));
  dialog.obj_type = "document";
  dialog.obj_id = doc_id;
  dialog.ShowDialog();
}

std::vector<std::string> qmk_viewdocuments_app::SelectedDocIds() const {
  std::vector<std::string> ids;
  if (!table || !table_model) return ids;
  // The selection can hold several cells of one row. The set leaves each row once and in ascending
  // order: cells in rows 4, 4 and 2 give rows 2 and 4.
  std::set<int> rows;
  for (const auto& index : table->selectedIndexes()) rows.insert(index.row());
  for (int row : rows) {
    std::string id = table_model->DocId(row);
    if (!id.empty()) ids.push_back(std::move(id));
  }
  return ids;
}

// The default is an empty string, so a user without the parameter is refused unless an
// administrator. FillActionBar makes the same test before it creates the button.
bool qmk_viewdocuments_app::MaySetStatus() const {
  return IsAdministrator() || App().user().get_param_value("perms.docstab.setbatchstatus", "") == "1";
}

// Works in two passes: the selected documents are first reduced to their batches, and then each
// batch gets the chosen state. The query here does not join the job's own table, so it does not
// depend on current_job as LookupDocument does.
void qmk_viewdocuments_app::Handle_Set_Status() {
  CNFLogAv log(kProgram, "qmk_viewdocuments_app::Handle_Set_Status");
  if (!MaySetStatus()) return;
  selected_batches.clear();
  qmk_app& app = App();
  for (const std::string& doc_id : SelectedDocIds()) {
    // The try block is inside the loop, so a failure on one document is reported and the remaining
    // ones are still looked up.
    try {
      qmk_recordset rs(app.client());
      rs.add_param_id("id_doc", doc_id);
      if (!rs.do_select("SELECT j.job_name, b.id_batch, b.batch_name, j.id_job FROM qmv_doc_status d "
                        "INNER JOIN qmv_batches_status b ON d.id_batch = b.id_batch "
                        "INNER JOIN qmv_jobs j ON b.id_job = j.id_job WHERE d.id_doc = :id_doc"))
        throw std::runtime_error(rs.last_error());
      if (rs.is_eof()) continue;
      qmk_batch_ref batch{WithoutBraces(rs.get_val_string("id_job")), WithoutBraces(rs.get_val_string("id_batch")),
                          rs.get_val_string("job_name"), rs.get_val_string("batch_name")};
      // Keyed by batch id, so documents of one batch count once: three documents in batches A, A
      // and B give two entries and a total of 2.
      selected_batches[batch.batch_id] = batch;
    } catch (const std::exception& e) {
      app.ReportDbError("qmk_viewdocuments_app::Handle_Set_Status", "database", e.what());
    }
  }
  if (selected_batches.empty()) return;
  const auto choice = qmk_ask_batch_status();
  // The right is tested a second time because the dialog may have stayed open for a while since
  // the first test.
  if (!choice || !MaySetStatus()) return;
  const int total = static_cast<int>(selected_batches.size());
  qmk_progress_scope progress(app, "Progress", "Changing batch", total);
  int i = 0;
  for (const auto& [id, batch] : selected_batches) {
    ++i;
    if (progress) {
      char text[512];
      // The size limit cuts very long names, leaving at most 511 characters and the terminator. It
      // affects the text shown, not the change of state.
      std::snprintf(text, sizeof text, "Changing batch %d/%d %s-%s", i, total, batch.job_name.c_str(),
                    batch.batch_name.c_str());
      progress->SetText(text);
      progress->SetPos(i, -1);
    }
    qmk_set_batch_status(batch, *choice);
  }
  // The progress window is closed before the list is reloaded to show the new states.
  progress.close();
  populate_current_view();
}
