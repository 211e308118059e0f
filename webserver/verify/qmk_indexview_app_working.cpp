// The workspace's working half: the page switch with its type and staleness checks, the
// status texts and the buttons' states, the document commands (validate, back to manual,
// reset, information, reprocess, review, notes, master-key search) and finishing the batch.

#include "qmk_indexview_app.h"

#include "WImageThumb.h"
#include "qmk_batch_tableview.h"
#include "qmk_dlg_fsitem_sysview.h"
#include "qmk_dlg_viewnotes.h"
#include "qmk_indexview_areas.h"
#include "qmk_indexview_clock.h"
#include "qmk_indexview_progress_scope.h"
#include "qmk_indexview_rules.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_indexview_toolbars.h"
#include "qmk_indexview_watchdog.h"
#include "qmk_indexview_widgets.h"
#include "qmk_search_dialog_hook.h"
#include "qmk_side_panel.h"
#include "qmk_xgrid_panel.h"
#include "varn_batch_docs_thumb_big.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/batch/qmk_doc.h>
#include <core/batch/qmk_notes.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/qmk_doctype.h>
#include <core/job/qmk_job.h>
#include <core/job/varn_masterkey_params.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/CBatch_processing.h>
#include <core/ocr/varn_event.h>
#include <core/users/qmv_user.h>
#include <core/util/C_PreciseTimer.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace rules = qmk_indexview_rules;

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// The wait for the processing's completion signal, slice by slice.
constexpr std::chrono::milliseconds kWaitSlice(100);

// Both end states count as finished, whether the system or the user indexed the document. An empty
// or missing status does not, so a document without a status is still open to the staleness check
// and to validation.
bool IsFinished(const std::string& status) { return status == "system_indexed" || status == "user_indexed"; }

// Returns borrowed pointers in page order; the document keeps owning its pages. process_batch
// receives the address of this list, so the caller must keep the vector alive for the whole call.
std::vector<varn_item*> PagesOf(varn_item* document) {
  std::vector<varn_item*> pages;
  for (int p = 0; p < document->get_item_count(); ++p) pages.push_back(document->get_item(p));
  return pages;
}

// Tolerates a null button, because which toolbar buttons exist depends on the layout: callers pass
// the simple and the full variant without testing each one.
void SetTip(webui::WPushButton* button, const std::string& tip) {
  if (button) button->setToolTip(tip);
}

void ToggleClass(webui::WPushButton* button, const char* style, bool on) {
  if (button) button->toggleStyleClass(style, on);
}

}  // namespace

// ---- messages ----

bool qmk_indexview_app::Ask(const std::string& caption, const std::string& text, bool cancel_button) {
  // Only an explicit Yes gives true, so No, Cancel or any other way out of the box counts as a
  // refusal. The text is translated before it is escaped, since escaping first would change the
  // key that the translation is looked up by.
  const webui::StandardButton second = cancel_button ? webui::StandardButton::Cancel : webui::StandardButton::No;
  return webui::WMessageBox::show(qmk_loc(*app_, caption), HtmlEscaped(qmk_loc(*app_, text)),
                                  webui::StandardButton::Yes | second) == webui::StandardButton::Yes;
}

void qmk_indexview_app::Tell(const std::string& caption, const std::string& text) {
  webui::WMessageBox::show(qmk_loc(*app_, caption), HtmlEscaped(qmk_loc(*app_, text)), webui::StandardButton::Ok);
}

// The core's reason goes to the log alone; the operator sees just the name of the failed action,
// which callers pass already translated. Nothing is thrown or undone here, so each caller decides
// whether to return or carry on after reporting.
void qmk_indexview_app::ReportFailure(const std::string& what) {
  CNFLogAv log(kTraceModule, "qmk_indexview_app::ReportFailure");
  const std::string reason = batch ? batch->GetLastErrorText() : std::string();
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
             what + " failed for batch " + app_->held_batch.key() + (reason.empty() ? "" : ": " + reason));
  ShowStatusError(qmk_loc(*app_, "Error") + ": " + what);
}

// Borrows the first status slot, which normally holds the document count. The message stays until
// ShowStatusBar next rewrites that slot, so an UpdateStatusText call placed right after this one
// replaces it. Plain format keeps markup in a script's or the core's error text from being
// interpreted.
void qmk_indexview_app::ShowStatusError(const std::string& text) {
  if (!areas_->status_texts[0]) return;
  areas_->status_texts[0]->setTextFormat(webui::TextFormat::Plain);
  areas_->status_texts[0]->setText(text);
  areas_->status_texts[0]->setStyleClass("text-danger");
}

// ---- page switch ----

void qmk_indexview_app::Handle_Set_Page(varn_item* page, bool select_in_strip) {
  if (!batch || !canvas) return;
  check_activity();
  // An interim save while paging. The counter restarts at 0 and is raised below, so the following
  // switches enter with 1, 2 and so on, and the one entering with 11 saves again: one save per
  // eleven switches. A failed save is reported and resets the counter too, so the next attempt
  // comes eleven switches later.
  if (page_switches > 10) {
    if (!batch->Save("")) ReportFailure(qmk_loc(*app_, "Guardar el lote"));
    page_switches = 0;
  }
  // Must come before the canvas and the form move on, because closing a side panel validates the
  // document that is still on screen.
  ShowSideForm();
  ++page_switches;
  if (!form) return;
  // A null page, or one without a parent in the batch tree, gives no document; the switch then
  // empties the canvas, the form and the tables instead of filling them.
  varn_item* document = page ? batch->GetFS().find_item_parent(page, 0) : nullptr;
  last_focus_field = nullptr;
  clock_->Stop();
  if (toolbars_->zoom_width_timer) toolbars_->zoom_width_timer->stop();
  {
    // The lock spans the whole change of type, page, form and tables, so other code that takes the
    // clock's lock does not meet a half-switched workspace. It is released before the time count
    // and the button script run.
    std::lock_guard<std::mutex> lock(clock_->time_lock());
    UpdateDocNotes(document);
    // The type comes first: the master-key check compares against edit_type, and the canvas and
    // the form need their type pointers set before they show the page. Passing true gives back a
    // check-out held on the type so far, even when the new document has the same type.
    CheckDocumentTypeLoaded(document, true);
    if (document) {
      CheckMasterKeyLoaded(document);
      last_focus_field = nullptr;
      canvas->SetPage(page, batch.get());
      form->SetPage(page, 1, 0);
      ShowDocumentTables(document, 0);
      canvas->UpdateObjectsView();
      if (areas_->thumbs) {
        // With select_in_strip the earlier selection in the strip is cleared, so the new page ends
        // up as the sole selected one; without it the existing selection is left alone.
        if (select_in_strip) areas_->thumbs->DeSelectAll();
        areas_->thumbs->SelectPage(page, select_in_strip ? 1 : 0);
      }
      if (areas_->table_view) areas_->table_view->set_selected_fsdoc(document);
    } else {
      canvas->SetPage(nullptr, batch.get());
      form->SetPage(nullptr, 1, 0);
      ShowDocumentTables(nullptr, 0);
    }
    UpdateStatusText();
  }
  handle_doc_user_timecount();
  Activation();
  RestoreFormFocus();
  // Runs last so that the script works on the new document, which RunJobScript takes from the
  // canvas.
  RunButtonUpdateScript();
}

// A side panel gives the column back to the form (validating the document on screen).
void qmk_indexview_app::ShowSideForm() {
  // The document button stands for the presence of the side panels: without it there is no column
  // to give back and the call does nothing.
  if (panels_->btn_document) handle_show_form_panel();
}

// The two passes belong together: the first fills the list of found items and the second, which
// needs a loaded type, works on that same list. A document without a type gets the first pass
// alone.
void qmk_indexview_app::RunTypeActions(varn_item* document) {
  std::vector<varn_item*> found;
  batch->ExecuteBatchDocActionsBeforeType(document, found, 1, 0);
  if (edit_type) batch->ExecuteBatchDocActionsAfterType(document, found, edit_type.get(), 1, 0);
}

// Makes edit_type match the document's shared_type_id and hands the result to everyone who keeps a
// raw pointer to it. An object whose id still matches is kept and not loaded again, so moving
// between documents of one type reuses it. With release_lock false a check-out on a matching type
// survives the call.
void qmk_indexview_app::CheckDocumentTypeLoaded(varn_item* document, bool release_lock) {
  check_activity();
  if (!document || !batch || !batch->GetJob()) return;
  C_Varnex_Job& job = *batch->GetJob();
  const std::string type_id = document->get_FieldValue("shared_type_id");
  const std::string& user = app_->user().id();
  if (release_lock && edit_type) ReleaseEditType(*edit_type, job, user);
  // The panel, the canvas, the form and the job hold plain pointers to the type owned by
  // edit_type. All four are cleared before the reset, otherwise they would point at a deleted
  // object while the next type loads. A new holder of this pointer has to be cleared here as well.
  if (edit_type && (type_id.empty() || !varn_compare_ids(edit_type->GetGuid(), type_id))) {
    if (panels_->type_props) panels_->type_props->SetDocumentType(nullptr, nullptr);
    canvas->SetDocumentType(nullptr);
    form->doctype = nullptr;
    job.current_doc_type = nullptr;
    edit_type.reset();
  }
  // A type that cannot be loaded is dropped: saving it later would write an empty definition.
  if (!edit_type && !type_id.empty()) {
    // Loaded into a local object and adopted on success, so a failed load leaves edit_type null
    // and the document is treated as having no type.
    auto type = std::make_unique<C_Varnex_Shared_Type>(app_->client());
    if (type->Load(job, type_id, nullptr)) edit_type = std::move(type);
  }
  if (panels_->type_props) panels_->type_props->SetDocumentType(edit_type.get(), edit_type ? document : nullptr);
  canvas->SetDocumentType(edit_type.get());
  form->doctype = edit_type.get();
  job.current_doc_type = edit_type.get();
  if (!edit_type) return;
  // The rights are asked again on each call, because the check-out may just have been released
  // above or taken by someone else. Without a type panel the viewer mode stays as it was.
  if (panels_->type_props) canvas->SetViewerMode(edit_type->db_CanEditType(job, user) ? 1 : 3);
  RunTypeActions(document);
}

// Reprocesses the document when its type has a newer version or its master-key data has changed
// since it was last read. Callers that want this to happen must make sure the status is not a
// finished one, since a finished document is left exactly as it is.
void qmk_indexview_app::CheckMasterKeyLoaded(varn_item* document) {
  if (!document || !batch || !batch->GetJob()) return;
  if (IsFinished(document->get_FieldValue("doc_status"))) return;
  C_Varnex_Job& job = *batch->GetJob();
  const bool lang_detect = job.processing_steps.find("LANG_DETECT") != std::string::npos;
  // A document that carries no processed version is compared as "-1". Without a loaded type there
  // is nothing to compare with and the version cannot be stale.
  const bool version_stale =
      edit_type && rules::VersionStale(document->get_FieldValue("sys_processed_version", "-1"), edit_type->version);
  // The value now stored for the key is compared with the copy kept in the document when it was
  // read. A document whose key is still empty is not stale, as there is nothing to look up.
  bool key_stale = false;
  if (job.MasterKeyActive()) {
    const std::string key = batch->GetDocMasterKey(document, 0);
    if (!key.empty()) {
      varn_masterkey_params params(app_->client(), job);
      key_stale = params.get_key_value(key, "MKV", 0, 1) != document->get_FieldValue("sysval_MKV");
    }
  }
  const std::string steps = rules::ReprocessSteps(version_stale, key_stale, lang_detect);
  // The usual case on a page switch: nothing is stale, and the method leaves before any dialog
  // opens or any action runs.
  if (steps.empty()) return;
  CNFLogAv log(kTraceModule, "qmk_indexview_app::CheckMasterKeyLoaded");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation,
             "reprocessing document " + document->get_guid() + ": " + steps);
  std::unique_ptr<varn_progress_dialog> dialog;
  // While the workspace is still being constructed no dialog is made; the scope then holds a null
  // one, which is why it is tested before its text is set.
  if (!constructing) dialog = NewProgressDialog("Cargando...");
  ProgressScope scope(*app_, form.get(), std::move(dialog), 1);
  if (scope.dialog()) scope.dialog()->SetText(qmk_loc(*app_, "Reprocesando, espere por favor..."));
  RunTypeActions(document);
  ProcessDocumentPages(document, 1, steps);
  batch->Validate_Item(document, "", 0, 0, 0);
  // Processing may have given the document another type, so the type is matched again before the
  // overlays are drawn. CheckDocumentTypeLoaded does not call back into this method, so the two
  // cannot loop.
  CheckDocumentTypeLoaded(document, true);
  canvas->UpdateObjectsView();
  // The table is refreshed just while it is visible; a hidden one is spared the work.
  if (areas_->table_view && areas_->table_box && !areas_->table_box->isHidden()) areas_->table_view->UpdateBatchData(1);
  RequestUserButtonsUpdate();
}

// The processing runs inside process_batch and signals its end; the wait ends when the call
// has returned even without the signal, so a core that forgets it cannot hold the session.
bool qmk_indexview_app::ProcessDocumentPages(varn_item* document, int flag, const std::string& steps) {
  // The page list, the event and the processing object are all locals that process_batch uses
  // through pointers, so they have to outlive the call. Nothing may keep those pointers after this
  // method returns.
  const std::vector<varn_item*> pages = PagesOf(document);
  CBatch_processing processing(app_->client());
  varn_event done(false);
  processing.completion_event = &done;
  // The core counts items from 0 and the status line from 1: item 0 of 3 is shown as 1 of 3.
  processing.SetProgressCallback([this](int, int, int items, int item, const std::string& text) {
    app_->AddStatusText(qmk_loc(*app_, rules::ProcessingStepText(text)), item + 1, items);
    return 1;
  });
  // Starts as a failure, so an exception leaves 0 and takes the same path as a processing that
  // reported failure: it is logged, shown to the operator, and the document's state is not
  // advanced.
  int result = 0;
  try {
    result = processing.process_batch(batch.get(), &pages, flag, steps);
  } catch (const std::exception& error) {
    CNFLogAv log(kTraceModule, "qmk_indexview_app::ProcessDocumentPages");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, std::string("processing failed: ") + error.what());
  }
  // The call has already returned here, so this is a single wait of at most 100 ms for a late
  // signal, and a missing one is just logged. It does not affect the result.
  if (!done.Wait(kWaitSlice)) {
    CNFLogAv log(kTraceModule, "qmk_indexview_app::ProcessDocumentPages");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "processing returned without its completion signal");
  }
  if (!result) ReportFailure(qmk_loc(*app_, "Reprocesar documento"));
  // A document that waited for this processing takes the state the processing gives it, as
  // after the processing server's pass.
  const std::string next = qmk_doc::state_after_processing(app_->client(), *batch, *document);
  // The new state is stored only after a successful processing and when there is one to take. A
  // failure to store it is reported but does not change the return value, which speaks for the
  // processing alone.
  if (result && !next.empty() && !qmk_doc::qmvdoc_update(app_->client(), batch.get(), document, next))
    ReportFailure(qmk_loc(*app_, "Reprocesar documento"));
  return result != 0;
}

// ---- page and document commands ----

void qmk_indexview_app::GoToPage(int index) {
  // Callers must have checked the canvas and its document and must pass an index inside it. As the
  // document stays the same, this skips the type, staleness and notes checks of Handle_Set_Page
  // and does not count towards its interim save.
  varn_item* target = canvas->document->get_item(index);
  form->SetPage(target, 1, 0);
  canvas->SetPage(target, batch.get());
  if (areas_->thumbs) areas_->thumbs->SelectPage(target, 1);
}

void qmk_indexview_app::Handle_PageFirst() {
  if (canvas && canvas->document && canvas->document->find_item_position(canvas->page) >= 1) GoToPage(0);
}

void qmk_indexview_app::Handle_PagePrev() {
  if (!canvas || !canvas->document) return;
  const int at = canvas->document->find_item_position(canvas->page);
  if (at >= 1) GoToPage(at - 1);
}

void qmk_indexview_app::Handle_PageNext() {
  if (!canvas || !canvas->document) return;
  const int at = canvas->document->find_item_position(canvas->page);
  // The last page has index count - 1: with 3 pages, index 1 moves on to 2, while index 2 stays
  // where it is.
  if (at < canvas->document->get_item_count() - 1) GoToPage(at + 1);
}

void qmk_indexview_app::Handle_PageLast() {
  if (!canvas || !canvas->document) return;
  const int count = canvas->document->get_item_count();
  if (canvas->document->find_item_position(canvas->page) < count - 1) GoToPage(count - 1);
}

void qmk_indexview_app::Handle_NextDocument() {
  check_activity();
  SelectDocument(NeighbourDocument(1));
}

void qmk_indexview_app::Handle_PrevDocument() {
  check_activity();
  // The item count is tested first because an empty tree has no item 0 to compare with.
  if (batch && canvas && canvas->document && batch->GetFS().get_item_count() > 0 &&
      canvas->document == batch->GetFS().get_item(0)) {
    Tell("Atención", "Primer documento");
    return;
  }
  SelectDocument(NeighbourDocument(-1));
}

// ---- status and buttons ----

void qmk_indexview_app::SaveEditedType() {
  if (!edit_type || !batch || !batch->GetJob()) return;
  // The set holds type ids, so saving one type five times counts as one changed type. A save that
  // the core refuses is not counted.
  if (edit_type->Save(*batch->GetJob())) changed_types.insert(edit_type->GetGuid());
}

// A type the panel set "configured" may be one the workspace changed too: the larger count
// is the nearer one.
int qmk_indexview_app::ChangedTypeCount() const {
  // The two counts may overlap, so they are not added: with 2 from the panel and 3 here the answer
  // is 3, where a sum of 5 would count a shared type twice. Without the panel its share is 0.
  const int by_panel = panels_->type_props ? panels_->type_props->ConfiguredCount() : 0;
  return std::max(by_panel, static_cast<int>(changed_types.size()));
}

// The batch's own count of documents to index holds those waiting for review or
// configuration too, which no operator can index here, and those the filter hides.
int qmk_indexview_app::VisibleReadyToIndex() const {
  int count = 0;
  varn_fs& tree = batch->GetFS();
  for (int d = 0; d < tree.get_item_count(); ++d) {
    const varn_item* document = tree.get_item(d);
    if (document->visible && rules::ReadyToIndex(document->get_FieldValue("doc_status"))) ++count;
  }
  return count;
}

// The counters are refreshed before the two displays, which read doc_counters and would otherwise
// show the previous figures. Handlers call this after changing a document's status, and the button
// states follow through Activation.
void qmk_indexview_app::UpdateStatusText() {
  check_activity();
  if (batch) {
    batch->UpdateCounters(doc_counters);
    ShowSimpleFinishLook();
    ShowStatusBar();
  }
  Activation();
}

void qmk_indexview_app::ShowSimpleFinishLook() {
  const rules::StateCounts counts = rules::CountStates(doc_counters);
  // The simple button is red while the batch has documents to index and green at zero. The full
  // button exists for data entry, mode 0, and warns while documents are manual or in process. Both
  // classes are toggled with opposite values, so the old colour cannot remain beside the new one.
  if (webui::WPushButton* simple = toolbars_->btn_finish_simple) {
    const bool left = batch->batch_toindex() >= 1;
    simple->toggleStyleClass("btn-danger", left);
    simple->toggleStyleClass("btn-success", !left);
    const auto translate = [this](const std::string& text) { return qmk_loc(*app_, text); };
    simple->setText(rules::SimpleFinishText(translate, counts, batch->batch_toindex()));
  } else if (mode == 0 && toolbars_->btn_finish) {
    const bool waiting = counts.manual != 0 || counts.in_process != 0;
    toolbars_->btn_finish->toggleStyleClass("btn-warning", waiting);
    toolbars_->btn_finish->toggleStyleClass("btn-success", !waiting);
  }
}

void qmk_indexview_app::ShowStatusBar() {
  const rules::StateCounts counts = rules::CountStates(doc_counters);
  const std::string doc_status = form && form->document ? form->document->get_FieldValue("doc_status") : std::string();
  std::string header = qmk_loc(*app_, "{1} Documento(s), {2} Imagene(s), DocStatus=\"{3}\"");
  ReplacePlaceholder(header, "{1}", std::to_string(batch->batch_documents()));
  ReplacePlaceholder(header, "{2}", std::to_string(batch->batch_images()));
  ReplacePlaceholder(header, "{3}", doc_status);
  // The header includes the document's status value, so it is shown as plain text and not as
  // markup.
  if (areas_->title_text2) {
    areas_->title_text2->setTextFormat(webui::TextFormat::Plain);
    areas_->title_text2->setText(header);
  }
  // One row per status slot, matched by position: entry 2 fills status_texts[2]. Reordering either
  // side without the other would put a count under the wrong icon and tooltip.
  struct Entry {
    const char* icon;
    int count;
    const char* tooltip;
  };
  // In the order of status_texts: documents, images, errors, configure, manual, to process.
  const Entry entries[] = {
      {"icons_o/16x16/documents_empty.png", batch->batch_documents(), "{1} documento(s)"},
      {"icons_o/16x16/document_empty.png", batch->batch_images(), "{1} imagen(s)"},
      {"icons_o/16x16/error.png", batch->batch_errors(), "{1} documento(s) con errores"},
      {"icons_o/16x16/form.png", counts.configure, "{1} documento(s) necesita configuración"},
      {"icons_o/16x16/keyboard.png", counts.manual, "{1} documento(s) necesita indexación por el usuario"},
      {"icons_o/16x16/eye_scan.png", counts.to_process, "{1} documento(s) necesita procesado"},
  };
  for (int index = 0; index < 6; ++index) {
    webui::WText* text = areas_->status_texts[index];
    if (!text) continue;
    const Entry& entry = entries[index];
    // Format and style are set again on each pass because ShowStatusError may have left the first
    // slot plain and red; in plain format the icon's markup would appear as text.
    text->setTextFormat(webui::TextFormat::XHTML);
    text->setStyleClass("");
    text->setText(rules::StatusBarText(qmk_res_folder(), entry.icon, entry.count, index == 0));
    text->setToolTip(rules::WithArgument(qmk_loc(*app_, entry.tooltip), std::to_string(entry.count)));
  }
}

void qmk_indexview_app::UpdateDocNotes(varn_item* document) {
  check_activity();
  // Without a document the button keeps its last caption. With one it reads "Notas" at zero, and
  // from one note on it shows the number and is highlighted.
  if (!document || !toolbars_->btn_notes) return;
  const int count = qmk_notes::get_notes_count(app_->client(), "qmv_notes_document", document->get_guid());
  toolbars_->btn_notes->setText(count < 1 ? qmk_loc(*app_, "Notas")
                                          : rules::WithArgument(qmk_loc(*app_, "%d notas"), std::to_string(count)));
  toolbars_->btn_notes->toggleStyleClass("btn-info", count >= 1);
}

void qmk_indexview_app::Activation() {
  // The helpers below use the batch and the canvas without testing them again, so they rely on
  // this check and should be reached through here.
  if (!batch || !canvas) return;
  ActivateReviewButtons();
  ActivateModeButtons();
  ActivateValidationButtons();
  ActivateDocumentButtons();
  if (areas_->table_panel) areas_->table_panel->UpdateEditState();
}

void qmk_indexview_app::ActivateReviewButtons() {
  // Returns before the status is asked for when neither review button exists, which matters
  // because Activation runs on each page switch and status update.
  if (!toolbars_->btn_review && !toolbars_->simple_review) return;
  std::string state;
  // A loaded type decides the review state for all its documents, and its status is read afresh;
  // the document's own status counts only when it has no type. With neither, the buttons keep
  // their look.
  if (edit_type) {
    qmk_doctype::get_type_status(app_->client(), edit_type->GetGuid(), state);
  } else if (canvas->document) {
    state = canvas->document->get_FieldValue("doc_status");
  } else {
    return;
  }
  const bool review = state == "toreview";
  const std::string tip = qmk_loc(*app_, review ? "Tipo de documento marcado como \"Necesita revisión\""
                                                : "Marcar tipo de documento \"Necesita revisión\"");
  if (edit_type && state == "configured") SetEnabled(toolbars_->btn_review, true);
  for (webui::WPushButton* button : {toolbars_->btn_review, toolbars_->simple_review}) {
    ToggleClass(button, "btn-danger", review);
    SetTip(button, tip);
  }
  if (toolbars_->simple_review)
    toolbars_->simple_review->setText(qmk_loc(*app_, review ? "Necesita revisión" : "Revisar"));
}

void qmk_indexview_app::ActivateModeButtons() {
  const bool editor = app_->user().IsEditor() != 0;
  // Editors see the tools in any mode. Another user sees them in mode 1 with the full view, so
  // mode 1 with simple_view set hides them.
  const bool show_tools = editor || (mode == 1 && settings_->simple_view == 0);
  if (focus_field && areas_->entry_view && !areas_->entry_view->isHidden()) {
    SetEnabled(toolbars_->btn_mode_pan, true);
    const bool tools = editor || mode == 1;
    // The value of a master-key field is not captured from a zone, so the zone tool is disabled
    // for it even for an editor; the trigger and table tools stay available.
    const bool master = batch->GetJob()->MasterKeyActive() && batch->GetJob()->IsMasterField(focus_field->name);
    SetEnabled(toolbars_->btn_mode_zones, tools && !master);
    SetEnabled(toolbars_->btn_mode_triggers, tools);
    SetEnabled(toolbars_->btn_mode_table, tools);
    SetEnabled(toolbars_->btn_mode_text, true);
    CheckCursor();
  } else {
    SetEnabled(toolbars_->btn_mode_zones, false);
  }
  for (webui::WPushButton* button : {toolbars_->btn_mode_zones, toolbars_->btn_mode_triggers})
    if (button) button->setHidden(!show_tools);
  if (toolbars_->btn_mode_table) toolbars_->btn_mode_table->setHidden(!show_tools || !panels_->has_tables);
  // While no field has the focus, this button is shown just for jobs whose steps include
  // PATTERNREAD.
  if (!focus_field && toolbars_->btn_mode_itag)
    toolbars_->btn_mode_itag->setHidden(batch->GetJob()->processing_steps.find("PATTERNREAD") == std::string::npos);
}

// The canvas mode follows what the focused field is captured with.
void qmk_indexview_app::CheckCursor() {
  if (!focus_field) return;
  // The mode is worked out once per focused field. Activation comes through here often, and
  // repeating the choice would undo a mode the operator picked by hand on the same field. Setting
  // cursor_field to null forces a new decision.
  if (focus_field == cursor_field) {
    canvas->UpdateView();
    return;
  }
  // A tool in one of these modes is in the middle of its own work, so a change of focus must not
  // take it away. The early return leaves cursor_field untouched, so the field is looked at again
  // once that mode ends.
  static const int kFixedModes[] = {4, 6, 7, 8, 10, 11, 14, 100, 101, 102, 103, 104, 105, 106};
  const int current = static_cast<int>(canvas->mouse_mode);
  for (int fixed : kFixedModes)
    if (current == fixed) return;
  std::string capture = focus_field->get_property("capture_mode");
  // A master-key field is typed whatever its own capture_mode says.
  if (focus_field->GetFieldType() == varn_user_field_info::type_masterkey ||
      batch->GetJob()->IsMasterField(focus_field->name))
    capture = "manual_input";
  // Remembers the mode it replaces, so a later field without a fixed capture can have it back.
  // From mode 1, a manual field saves 1 and sets 2; a second manual field finds 2 already set and
  // leaves the saved 1 alone; a free field then returns to 1.
  const auto force = [&](int wanted) {
    if (current == wanted) return;
    saved_mouse_mode = current;
    canvas->SetCursorMode(wanted);
  };
  webui::WPushButton* zones = toolbars_->btn_mode_zones;
  if (capture == "manual_input") {
    SetEnabled(zones, false);
    SetEnabled(toolbars_->btn_mode_table, false);
    force(2);
  } else if (capture == "zonesmode") {
    // Anyone but an editor in mode 1 keeps the current mode and button states on such a field.
    if (app_->user().IsEditor() && mode == 1) {
      SetEnabled(toolbars_->btn_mode_text, true);
      SetEnabled(zones, true);
      force(1);
    }
  } else if (capture == "textmode") {
    force(2);
    SetEnabled(toolbars_->btn_mode_text, true);
    SetEnabled(zones, false);
  } else {
    // The zone button is enabled before the saved mode is considered, because mode 1 is restored
    // only if that button is usable. The reverse order would test the state left by the previous
    // field.
    SetEnabled(toolbars_->btn_mode_text, true);
    SetEnabled(zones, true);
    if (saved_mouse_mode) {
      const int saved = saved_mouse_mode;
      if ((saved == 1 && zones && !zones->isDisabled()) || saved == 2 || (saved == 13 && toolbars_->btn_mode_itag))
        canvas->SetCursorMode(saved);
      // Cleared even when the saved mode could not be restored, so a stale mode does not come back
      // on a later field. Zero means that nothing is saved.
      saved_mouse_mode = 0;
    } else if (app_->user().IsEditor() && settings_->simple_view == 0 && zones && !zones->isDisabled()) {
      canvas->SetCursorMode(1);
    }
  }
  cursor_field = focus_field;
}

void qmk_indexview_app::ActivateValidationButtons() {
  // The pair is chosen by one test on the simple validate button, so its partner may be null; the
  // helpers accept that. Without a document the status is empty, which shows as needing
  // validation.
  const bool simple = settings_->simple_view && toolbars_->simple_validate;
  webui::WPushButton* validate = simple ? toolbars_->simple_validate : toolbars_->btn_validate;
  webui::WPushButton* manual = simple ? toolbars_->simple_manual : toolbars_->btn_needs_validation;
  const std::string status = canvas->document ? canvas->document->get_FieldValue("doc_status") : std::string();
  const bool finished = IsFinished(status);
  ToggleClass(validate, "btn-success", finished);
  ToggleClass(manual, "btn-warning", !finished);
  SetTip(validate, qmk_loc(*app_, finished ? "Documento validado" : "Validar documento [ENTER]"));
  SetTip(manual, qmk_loc(*app_, finished ? "Fijar estado a 'Necesita validación'" : "Documento necesita validación"));
}

void qmk_indexview_app::ActivateDocumentButtons() {
  if (!canvas->document) return;
  const varn_fs& tree = batch->GetFS();
  const int at = tree.find_item_position(canvas->document);
  const bool simple = settings_->simple_view != 0;
  webui::WPushButton* previous = simple && toolbars_->simple_prev ? toolbars_->simple_prev : toolbars_->btn_prev_doc;
  webui::WPushButton* next = simple && toolbars_->simple_next ? toolbars_->simple_next : toolbars_->btn_next_doc;
  // Compared by position in the tree: with 3 documents, position 0 disables just the previous
  // button and position 2 just the next one. A batch of one document disables both.
  SetEnabled(previous, at != 0);
  SetEnabled(next, at != tree.get_item_count() - 1);
}

// ---- the form's and the panels' signals ----

void qmk_indexview_app::UpdateItem(varn_item* document) {
  if (!canvas || !canvas->document || !document || !areas_->thumbs) return;
  check_activity();
  for (int p = 0; p < document->get_item_count(); ++p) {
    // Pages without an entry in the strip, or with an empty one, are skipped, so a document that
    // is only partly shown there can be refreshed too.
    const auto thumb = areas_->thumbs->ui_thumb.find(document->get_item(p));
    if (thumb != areas_->thumbs->ui_thumb.end() && thumb->second) thumb->second->update_doc_status();
  }
}

void qmk_indexview_app::handle_OnUpdatedDocument(varn_item* document) {
  if (document) UpdateItem(document);
  UpdateStatusText();
}

void qmk_indexview_app::handle_OnDataChanged() {
  if (areas_->table_view && areas_->table_box && !areas_->table_box->isHidden()) areas_->table_view->UpdateBatchData(1);
  // The balance is recalculated when the first table is the one being worked in; any other active
  // module leaves it as it is.
  if (qmk_xgrid_panel* panel = areas_->table_panel.get();
      panel && panel->table(1).module && panel->table(1).module.get() == panel->active_module)
    panel->UpdateViewerBalance(panel->table(1));
  UpdateThumbsStatus();
}

void qmk_indexview_app::handle_OnMasterKeyChanged() {
  if (!canvas || !canvas->document) return;
  varn_item* document = canvas->document;
  // The type found with the old key no longer counts. With these fields gone the reprocessing can
  // choose one anew, and CheckDocumentTypeLoaded then picks it up.
  for (const char* name : {"shared_type_id", "shared_type_auto", "shared_type_action", "shared_type_id_version"})
    document->delete_Field(name);
  if (form && form->document) {
    form->document->set_FieldValue("sysval_mk_detected", "-1", 0);
    form->document->set_FieldValue("sysval_MKV", "", 0);
  }
  // Has to be set before the check below, which returns at once for a finished document; a
  // validated document would otherwise keep the data of its old key.
  document->set_FieldValue("doc_status", "toreprocess", 0);
  CheckMasterKeyLoaded(document);
}

// The canvas waits for the text that must appear on the type's pages; the area reading that
// follows puts the mouse mode back.
void qmk_indexview_app::handle_OnStartRefineTypeByText() {
  CNFLogAv log(kTraceModule, "qmk_indexview_app::handle_OnStartRefineTypeByText");
  if (!canvas) return;
  canvas->SaveTarget();
  // The current mode is recorded before the cursor changes, otherwise the value to return to would
  // be the refine mode itself.
  canvas->mode_before_refine = canvas->mouse_mode;
  canvas->SetCursorMode(qmk_imagew_canvas::mode_new_type);
}

void qmk_indexview_app::handle_OnUpdatedType() {
  if (!canvas || !panels_->type_props || !edit_type) return;
  C_Varnex_Job& job = *batch->GetJob();
  // The panel may have taken or released the check-out, so the rights are asked again and the
  // viewer mode follows them.
  canvas->SetViewerMode(edit_type->db_CanEditType(job, app_->user().id()) ? 1 : 3);
  if (form && form->document && batch->db_set_documenttype_status(edit_type->GetGuid(), edit_type->db_GetStatus()) < 0)
    ReportFailure(qmk_loc(*app_, "Guardar el lote"));
  UpdateThumbsStatus();
  UpdateStatusText();
}

// ---- document commands ----

void qmk_indexview_app::LogDocumentEvent(const std::string& event, double seconds) {
  // Only database jobs keep this event log. The event is written for the document on the canvas,
  // so it has to be logged before the canvas moves on.
  if (batch->GetJob()->is_db_job()) batch->EnterpriseLogEvent(canvas->document, event, "", seconds, "", "");
}

void qmk_indexview_app::FocusFieldInError() {
  if (!form || form->current_field_name.empty()) return;
  canvas->SetZoneToolTarget("", "", "");
  form->focus_field(form->current_field_name);
}

void qmk_indexview_app::handle_validateDocument() {
  check_activity();
  if (!batch || !canvas || !canvas->document || !form) return;
  varn_item* document = canvas->document;
  // The field being edited may hold a value the form has not processed yet; it is passed on first
  // so that the validation judges what is on screen.
  if (form->current_field) form->input_Edit_Changed(form->current_field, 0);
  // On a finished document the same command moves to the next one, so repeating it walks through
  // the batch.
  if (IsFinished(document->get_FieldValue("doc_status"))) {
    Handle_NextDocument();
    return;
  }
  // Two outcomes stop here: a failed save is reported, and a refusal caused by errors takes the
  // operator to the field concerned. Any other result means that the document was validated.
  const qmk_doc::Validation validation = qmk_doc::qmvdoc_validate(app_->client(), batch.get(), document);
  if (validation == qmk_doc::Validation::not_saved) {
    ReportFailure(qmk_loc(*app_, "Guardar el lote"));
    return;
  }
  if (validation == qmk_doc::Validation::refused) {
    Tell("Validación del documento",
         "Lo sentimos, su configuración no permite validar\r\n documentos con errores, corrija los errores para "
         "continuar");
    FocusFieldInError();
    return;
  }
  handle_doc_user_timecount();
  UpdateItem(document);
  LogDocumentEvent("UserValidateDocument", rules::StoredSeconds(document->get_FieldValue(TimeKey(), "0")));
  form->SetPage(canvas->page, 1, 0);
  webui::WPushButton* validate =
      settings_->simple_view && toolbars_->simple_validate ? toolbars_->simple_validate : toolbars_->btn_validate;
  // With the focus here the operator can press the button again straight away, and the document,
  // now finished, gives way to the next.
  if (validate) validate->setFocus(true);
  UpdateStatusText();
  // UpdateStatusText has just refreshed these counters. A missing entry means the same as a zero,
  // and the offer to finish is made in mode 0 once no document waits for manual indexing.
  const auto manual = doc_counters.find("manual_index");
  if (mode == 0 && (manual == doc_counters.end() || manual->second == 0) &&
      Ask("Finalizar lote", "Fin de la entrada de datos, ¿Desea finalizar el lote ahora?"))
    handle_Finish_NextSteep();
}

void qmk_indexview_app::handle_toIndexDocument() {
  check_activity();
  if (!batch || !canvas || !canvas->document || !form) return;
  varn_item* document = canvas->document;
  if (!qmk_doc::qmvdoc_tomanualindex(app_->client(), batch.get(), document)) return;
  UpdateItem(document);
  UpdateStatusText();
  form->SetPage(canvas->page, 0, 0);
  FocusFieldInError();
  LogDocumentEvent("UserSetDocToManualIndex", 0);
}

void qmk_indexview_app::handle_reset_doc() {
  if (!batch || !canvas || !canvas->document || !form) return;
  check_activity();
  if (!Ask("Acción", "¿Desea resetear el documento a valores por defecto?", true)) return;
  varn_item* document = canvas->document;
  ProgressScope scope(*app_, nullptr, NewProgressDialog("Resetear documento"), 1);
  if (areas_->title_text2) areas_->title_text2->setText("Resetear documento");
  if (!batch->ResetDocToDefaults(document)) ReportFailure(qmk_loc(*app_, "Resetear documento"));
  LogDocumentEvent("UserResetDocument", 0);
  document->set_FieldValue("doc_status", "toreprocess", 0);
  batch->SetEdited(1);
  batch->Validate_Item(document, "", 0, 0, 0);
  // Passing false keeps the type's check-out, since the operator stays on the same document.
  CheckDocumentTypeLoaded(document, false);
  canvas->SetPage(canvas->page, batch.get());
  form->SetPage(canvas->page, 0, 1);
  C_Varnex_Job& job = *batch->GetJob();
  if (job.MasterKeyActive()) {
    for (int f = 0; f < job.GetUserFieldCount(); ++f) {
      varn_user_field_info* field = job.GetUserField(f);
      // With an active master key the rest of the form depends on it, so the focus goes to the
      // first master field that is on the form.
      if (field && field->is_form_item() && job.IsMasterField(field->name)) {
        form->focus_field(field->name);
        break;
      }
    }
  } else {
    // Forgetting the last field makes CheckCursor choose the mode again, even if the focus returns
    // to the same field.
    cursor_field = nullptr;
    RestoreFormFocus();
  }
  UpdateStatusText();
  last_focus_field = nullptr;
  if (areas_->table_view) {
    if (areas_->table_box && !areas_->table_box->isHidden()) areas_->table_view->UpdateBatchData(1);
    if (form->document) areas_->table_view->set_selected_fsdoc(form->document);
  }
}

void qmk_indexview_app::handle_documentInfo() {
  if (!canvas || !canvas->document || !form || !form->page) return;
  check_activity();
  qmk_dlg_fsitem_sysview dialog(form->page, qmk_loc(*app_, "Información del documento"));
  dialog.ShowDialog();
  check_activity();
}

void qmk_indexview_app::handle_document_reprocess() {
  if (!canvas || !canvas->document) return;
  ShowSideForm();
  handle_reprocess();
}

void qmk_indexview_app::handle_reprocess() {
  if (!batch || !canvas || !canvas->document || !form) return;
  check_activity();
  varn_item* document = canvas->document;
  // Kept aside because the refresh empties the canvas before it shows this page again.
  varn_item* page = canvas->page;
  C_PreciseTimer timer(true);
  {
    ProgressScope scope(*app_, form.get(), NewProgressDialog("Procesando documento"), 1);
    form->focus_field("");
    if (scope.dialog()) scope.dialog()->SetText(qmk_loc(*app_, "Procesando documento, espere por favor"));
    ProcessDocumentPages(document, 0, "");
    CheckDocumentTypeLoaded(document, false);
    // Stopped before the screen is refreshed, so the logged time covers the processing and the
    // type's loading but not the redrawing.
    timer.StopTimer();
    if (canvas->document && batch->GetJob()->is_db_job())
      batch->EnterpriseLogEvent(document, "UserDocumentReprocess", "", timer.GetTimeInSeconds(), "", "");
    RefreshAfterReprocess(page);
  }
  if (areas_->table_view) {
    if (areas_->table_box && !areas_->table_box->isHidden()) areas_->table_view->UpdateBatchData(1);
    if (form->document) areas_->table_view->set_selected_fsdoc(form->document);
  }
  ShowSideForm();
}

// The page's image, words and overlays are read afresh; the form shows what was read.
void qmk_indexview_app::RefreshAfterReprocess(varn_item* page) {
  // The canvas is emptied first so that showing the same page again counts as a change and its
  // content is reloaded.
  canvas->SetPage(nullptr, batch.get());
  canvas->SetPage(page, batch.get());
  ShowDocumentTables(canvas->document, 1);
  canvas->UpdateObjectsView();
  form->SetPage(page, 1, 0);
  if (form->current_field) form->focus_field(form->current_field->name);
  if (areas_->thumbs) {
    // Refilled from the first thumbnail already shown, so the strip keeps its place.
    areas_->thumbs->PopulateItems(areas_->thumbs->first_shown);
    areas_->thumbs->UpdateItemsStatus();
  }
  UpdateStatusText();
}

// ---- review, notes and search ----

void qmk_indexview_app::ShowNotes(const std::string& title, const std::string& table, const std::string& id) {
  qmk_dlg_viewnotes dialog(title);
  dialog.batch = batch.get();
  dialog.document = canvas ? canvas->document : nullptr;
  // The dialog gets the type only for notes on a type; for notes on a document it stays null even
  // when a type is loaded.
  dialog.doctype = table == "qmv_notes_document_type" ? edit_type.get() : nullptr;
  dialog.ShowDialog(table, id, 1);
}

void qmk_indexview_app::handle_mark_to_review() {
  if (!batch || !canvas) return;
  check_activity();
  C_Varnex_Job& job = *batch->GetJob();
  // Without a type the mark belongs to the document alone. With one, the mark is set on the type
  // and passed on to the batch's documents of that type.
  if (!edit_type) {
    varn_item* document = canvas->document;
    if (!document) return;
    const std::string notes = qmk_loc(*app_, "Notas del documento");
    if (document->get_FieldValue("doc_status") == "toreview") {
      ShowNotes(notes, "qmv_notes_document", document->get_guid());
    } else {
      UpdateThumbsStatus();
      if (Ask("Atención", "¿Desea marcar el documento para revisión?")) {
        ShowNotes(notes, "qmv_notes_document", document->get_guid());
        // The status is set in the document as well as in the database, and the batch is marked as
        // edited so that its next save keeps it too.
        document->set_FieldValue("doc_status", "toreview", 0);
        batch->SetEdited(1);
        batch->db_set_document_status(document, "toreview");
      }
    }
    UpdateDocNotes(document);
    UpdateStatusText();
    UpdateThumbsStatus();
    return;
  }
  const std::string guid = edit_type->GetGuid();
  std::string status;
  qmk_doctype::get_type_status(app_->client(), guid, status);
  const std::string title =
      qmk_loc(*app_, "Notas tipo de documento") + " " + C_Varnex_Shared_Type::GetTypeName(job, guid);
  if (status == "toreview") {
    Tell("Atención", "Documento ya está marcado para revisión");
    ShowNotes(title, "qmv_notes_document_type", guid);
    UpdateThumbsStatus();
    return;
  }
  // For a type the notes open before the question, so text can be left even if the operator then
  // declines the mark.
  ShowNotes(title, "qmv_notes_document_type", guid);
  if (!Ask("Atención", "¿Desea marcar el documento para revisión?")) {
    UpdateStatusText();
    UpdateThumbsStatus();
    return;
  }
  if (edit_type->db_SetStatus(job, "toreview", app_->user().id())) {
    if (batch->db_set_documenttype_status(guid, "toreview") < 0) ReportFailure(qmk_loc(*app_, "Guardar el lote"));
    edit_type->OnDocumentType_ToReview_Recipients(batch.get(), canvas->document, &job, app_->user().get_username());
  }
  batch->UpdateCounters(doc_counters);
  // Marking a type may take the last documents out of this operator's reach, in which case there
  // is nothing left to do here. LeaveWorkspace may delete this object, so the return must follow
  // it directly.
  if (VisibleReadyToIndex() == 0) {
    Tell("Atención", "No quedan documentos para indexar");
    LeaveWorkspace();
    return;
  }
  UpdateStatusText();
  UpdateThumbsStatus();
}

void qmk_indexview_app::Handle_view_document_notes() {
  if (!canvas || !canvas->document) return;
  varn_item* document = canvas->document;
  ShowNotes(qmk_loc(*app_, "Notas del documento"), "qmv_notes_document", document->get_guid());
  // Notes may have been added or removed in the dialog, so the button's count is read again.
  UpdateDocNotes(document);
  RestoreFormFocus();
}

void qmk_indexview_app::handle_search_bymk() {
  if (!batch) return;
  check_activity();
  if (!qmk_show_search_dialog(qmk_loc(*app_, "Búsquedas por clave maestra"), batch.get())) return;
  if (!areas_->thumbs) return;
  areas_->thumbs->PopulateView();
  areas_->thumbs->SelectFirst();
}

// ---- leaving and finishing ----

// What the operator typed is saved before the screen goes; a batch that cannot be saved
// keeps the operator here.
void qmk_indexview_app::LeaveWorkspace() {
  CNFLogAv log(kTraceModule, "qmk_indexview_app::LeaveWorkspace");
  // A failed save has already been shown by SaveAndSync, so this just stays; a null batch has
  // nothing to save and goes on.
  if (batch && !SaveAndSync()) return;
  if (form) {
    form->SetPage(nullptr, 1, 0);
    form->updating = 1;
  }
  if (canvas) canvas->SetPage(nullptr, batch.get());
  // Copied to a local because the last call is made through it while this object is being
  // replaced. close_on_back takes precedence over a return path, and an empty return path leads to
  // the start page.
  qmk_app* app = app_;
  std::string path = app->return_path.empty() ? std::string("/") : app->return_path;
  if (settings_->close_on_back) path = "/bye";
  app->setInternalPath(path, false);
  // Replacing the screen deletes this controller: nothing of it is touched afterwards.
  app->OpenCurrentApp("", "");
}

void qmk_indexview_app::Handle_Batches_Home() {
  CNFLogAv log(kTraceModule, "qmk_indexview_app::Handle_Batches_Home");
  // When the watchdog is already stopping, the question and the save are skipped and only the
  // navigation remains; the teardown still saves a batch that is open, through CloseBatch.
  if (watchdog_->stopping()) {
    app_->setInternalPath(settings_->close_on_back    ? "/bye"
                          : app_->return_path.empty() ? "/"
                                                      : app_->return_path,
                          false);
    app_->OpenCurrentApp("", "");
    return;
  }
  check_activity();
  // Yes sends the batch to be read again with the changed types; No leaves normally and the types
  // stay saved. The box is opened directly because its text is already translated and filled in,
  // while Ask would translate it once more.
  if (mode == 1 && ChangedTypeCount() >= 1) {
    std::string text = qmk_loc(*app_, "Tipos de documento modificados {1}, ¿desea enviar el lote a reprocesado?");
    ReplacePlaceholder(text, "{1}", std::to_string(ChangedTypeCount()));
    if (webui::WMessageBox::show(qmk_loc(*app_, "Atención"), HtmlEscaped(text),
                                 webui::StandardButton::Yes | webui::StandardButton::No) ==
        webui::StandardButton::Yes) {
      handle_Finish_NextSteep();
      return;
    }
  }
  LeaveWorkspace();
}

void qmk_indexview_app::handle_Finish_NextSteep() {
  if (!batch) return;
  check_activity();
  if (mode == 1)
    FinishTemplateBatch();
  else
    FinishDataEntryBatch();
}

// Every document is read again with the configured types (validated ones too).
void qmk_indexview_app::FinishTemplateBatch() {
  // This comes first because a refusal must leave the batch and its documents unchanged.
  if (!qmk_batch::set_reprocess_status(app_->client(), batch->GetGuid(), app_->user().id(), 0)) {
    ReportFailure(qmk_loc(*app_, "Reprocesar"));
    return;
  }
  batch->SetStatus("reprocess");
  varn_fs& tree = batch->GetFS();
  for (int d = 0; d < tree.get_item_count(); ++d) {
    varn_item* document = tree.get_item(d);
    // Clearing the processed mark goes with the new status, so the document is not taken as
    // already read. One that cannot be updated is reported and the loop goes on with the rest.
    document->set_FieldValue("sys_processed", "false", 0);
    if (!qmk_doc::qmvdoc_update(app_->client(), batch.get(), document, "toreprocess"))
      ReportFailure(qmk_loc(*app_, "Reprocesar"));
  }
  batch->SetEdited(1);
  LeaveWorkspace();
}

void qmk_indexview_app::FinishDataEntryBatch() {
  const std::string caption = "Validación del lote";
  // The decision below rests on these counters, so they are recounted first and do not depend on
  // the last screen refresh.
  batch->UpdateCounters(doc_counters);
  const rules::FinishStep step =
      rules::DecideFinish(doc_counters, batch->batch_errors(), batch->GetJob()->batch_out_noclose_with_errors != 0);
  // Of the five outcomes, two refuse and stay, one sends the batch back to processing and leaves,
  // and two reach the code after the switch: a batch without obstacles, and one with errors that
  // the operator agreed to export.
  switch (step) {
    case rules::FinishStep::index_first:
      Tell(caption, "Por favor, indexe todos los documentos antes de continuar.");
      return;
    case rules::FinishStep::reprocess:
      Tell(caption, "Aún quedan documentos por indexar o procesar.");
      if (!qmk_batch::set_reprocess_status(app_->client(), batch->GetGuid(), app_->user().id(), 0)) {
        ReportFailure(qmk_loc(*app_, "Finalizar"));
        return;
      }
      batch->SetStatus("reprocess");
      LeaveWorkspace();
      return;
    case rules::FinishStep::errors_refused:
      Tell(caption, "Su configuración impide exportar lotes con errores, corrija los errores antes de continuar.");
      return;
    case rules::FinishStep::errors_ask:
      if (!Ask(caption, "Su lote aún contiene errores, ¿Desea continuar la exportación?", true)) return;
      break;
    case rules::FinishStep::release:
      break;
  }
  // The final status depends on the job's approval setting, which counts as "0" when the job does
  // not define it.
  const std::string status = rules::FinishedStatus(JobParam("job_flow_approval", "0"));
  // The processing list is left for the batch's next stage; a refused change keeps the batch here.
  if (!qmk_batch::set_reprocess_status(app_->client(), batch->GetGuid(), app_->user().id(), 0) ||
      !qmk_batch::set_status(app_->client(), batch->GetJob()->GetGuid(), batch->GetGuid(), batch->GetName(), status,
                             app_->user().id(), batch->GetBatchEntityID(), batch->GetDate())) {
    ReportFailure(qmk_loc(*app_, "Finalizar"));
    return;
  }
  // The object takes the status only after the database has accepted it, and LeaveWorkspace then
  // saves the batch with it.
  batch->SetStatus(status);
  LeaveWorkspace();
}
