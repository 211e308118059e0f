// The workspace's filters, walking the strip and the batch table, the form's signals and the
// view toggles.

#include "qmk_indexview_app.h"

#include "WImageThumb.h"
#include "qmk_batch_tableview.h"
#include "qmk_history_panel.h"
#include "qmk_indexview_areas.h"
#include "qmk_indexview_rules.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_indexview_toolbars.h"
#include "qmk_indexview_watchdog.h"
#include "qmk_indexview_widgets.h"
#include "qmk_search_dialog_hook.h"
#include "qmk_side_panel.h"
#include "varn_batch_docs_thumb_big.h"
#include "varn_document_filter.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WKeyEvent.h>
#include <webui/WPushButton.h>
#include <webui/WTimer.h>
#include <webui/WVBoxLayout.h>

#include <cstdlib>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

// The rule itself lives in qmk_indexview_rules; this wrapper hands it the doc_status so that it
// can serve as the filter predicate of handle_SetFilters.
bool IsReadyToIndex(const varn_item& document) {
  return qmk_indexview_rules::ReadyToIndex(document.get_FieldValue("doc_status"));
}

// Two statuses count as indexed, the system's and the user's. An empty status, or one with another
// spelling, leaves the document out of the "onlyindexed" filter.
bool IsIndexed(const varn_item& document) {
  const std::string status = document.get_FieldValue("doc_status");
  return status == "system_indexed" || status == "user_indexed";
}

}  // namespace

// ---- filters ----

void qmk_indexview_app::handle_SetFilters(const std::string& filter) {
  check_activity();
  if (!batch) return;
  varn_fs& tree = batch->GetFS();
  // The names are compared exactly. A name that matches none of the three, an empty one included,
  // ends in the last branch and shows everything.
  if (filter == "only_ready_to_index") {
    varn_show_only_documents(tree, IsReadyToIndex);
  } else if (filter == "onlyerrors") {
    // Any value other than 0 counts as an error, so a val_error of 3 stays on the strip and one of
    // 0 is hidden.
    varn_show_documents(tree, [](const varn_item& document) { return document.val_error != 0; });
  } else if (filter == "onlyindexed") {
    varn_show_documents(tree, IsIndexed);
  } else {
    // Accepting every document is what undoes an earlier filter, since visibility is kept in the
    // batch's tree and not in the widgets.
    varn_show_documents(tree, [](const varn_item&) { return true; });
  }
  // Up to here just the tree has changed: without this step the strip, the table and the canvas
  // would go on showing the previous selection.
  ShowFilteredBatch();
}

// The result of varn_compare_ids is taken as a match flag: nonzero keeps the document. It must not
// be read like strcmp, where 0 means equal.
void qmk_indexview_app::handle_SetFiltersDocId(const std::string& document_id) {
  check_activity();
  if (!batch) return;
  varn_show_only_documents(batch->GetFS(), [&](const varn_item& document) {
    return varn_compare_ids(document.get_guid(), document_id) != 0;
  });
  ShowFilteredBatch();
}

// The type is matched by plain string equality, so the id has to be spelled as the document stores
// it. handle_OnSelectedType compares the same field through varn_compare_ids instead.
void qmk_indexview_app::handle_SetFiltersDocType(const std::string& type_id) {
  check_activity();
  if (!batch) return;
  varn_show_only_documents(
      batch->GetFS(), [&](const varn_item& document) { return document.get_FieldValue("shared_type_id") == type_id; });
  ShowFilteredBatch();
}

// A task of the template configuration's task list: the search or history dialog, or a
// filter of the strip (no fallback when nothing qualifies; form, canvas and table stay).
void qmk_indexview_app::handle_OnSelectedType(const std::string& selection) {
  // The canvas is tested before its document is read. With nothing shown the call ends before
  // check_activity, so it does not count as activity.
  if (!batch || !canvas || !canvas->document) return;
  check_activity();
  varn_fs& tree = batch->GetFS();
  if (selection == "**searchsdlg**" || selection == "**historydlg**") {
    // A dialog that ends without filtering leaves the strip and its selection untouched. One that
    // did filter goes on to the common end, where the strip is filled again.
    if (!RunTaskDialog(selection == "**searchsdlg**")) return;
  } else if (selection == "**nomasterkey**") {
    varn_show_documents(tree, [this](const varn_item& document) {
      // The predicate receives a const document while the master key lookup takes a non-const
      // pointer, hence the cast.
      return batch->GetDocMasterKey(const_cast<varn_item*>(&document), 0).empty();
    });
  } else if (selection == "**multimasterkey**") {
    varn_show_documents(tree, [](const varn_item& document) {
      // atoi turns an empty or non-numeric text into 0, so a document without a count is hidden.
      // "1" is hidden as well, and "2" is the first value shown.
      return std::atoi(document.get_FieldValue("sysval_mk_detected").c_str()) >= 2;
    });
  } else if (selection == "**viewall**") {
    varn_show_documents(tree, [](const varn_item&) { return true; });
  } else {
    // Any other selection is taken as a document type id, which is why the names between asterisks
    // have to be tested first.
    varn_show_documents(tree, [&](const varn_item& document) {
      return varn_compare_ids(document.get_FieldValue("shared_type_id"), selection) != 0;
    });
  }
  // The strip is filled before its first entry is selected, so that the selection falls on a
  // document that passed the filter. No timer is involved here, unlike in ShowFilteredBatch.
  if (!areas_->thumbs) return;
  areas_->thumbs->PopulateView();
  areas_->thumbs->SelectFirst();
}

// 1 when the dialog filtered the batch.
int qmk_indexview_app::RunTaskDialog(bool search) {
  if (search) return qmk_show_search_dialog(qmk_loc(*app_, "Búsquedas"), batch.get());
  std::string title = qmk_loc(*app_, "Historial (%s)");
  // The placeholder is replaced in the translated title, so a translation has to keep its %s for
  // the user name to appear.
  ReplacePlaceholder(title, "%s", app_->user().get_username());
  qmk_history_panel history(title);
  history.batch = batch.get();
  // The result is narrowed to 1 or 0: a dialog result other than 1 counts as not filtered, and the
  // caller then leaves the strip alone.
  return history.ShowDialog() == 1 ? 1 : 0;
}

// Empties canvas and form, lists the visible documents again and opens the first page
// once the browser has the new list.
void qmk_indexview_app::ShowFilteredBatch() {
  // Canvas and form are emptied before the lists are filled, so no page of a document that the
  // filter has just hidden stays open for editing.
  if (canvas) canvas->SetPage(nullptr, batch.get());
  ShowFormPage(nullptr);
  if (areas_->table_view) areas_->table_view->PopulateBatch();
  if (areas_->thumbs) areas_->thumbs->PopulateView();
  // Selecting the first entry is left to the timer and handle_thumbload_first; calling SelectFirst
  // here would come before the browser has the list.
  timer_thumbload->start();
}

// ---- documents and pages ----

void qmk_indexview_app::handle_ondocument_selected(varn_item* document) {
  // Choosing the document already shown does nothing; otherwise the user would be thrown back
  // from, say, page 5 to page 1.
  if (document && document != canvas->document) SelectDocument(document);
}

// A null page empties the form. The form itself may not exist yet, and the call is then ignored.
void qmk_indexview_app::ShowFormPage(varn_item* page) {
  if (form) form->SetPage(page, 1, 0);
}

// Shows the document's first page and marks it on the strip (SelectPage reports nothing).
void qmk_indexview_app::SelectDocument(varn_item* document) {
  // A document without pages is ignored, and the page shown before stays.
  if (!document || document->get_item_count() == 0) return;
  varn_item* page = document->get_item(0);
  // Marking the page does not open it, because the strip stays silent here; the explicit
  // Handle_Set_Page below does that.
  if (areas_->thumbs) areas_->thumbs->SelectPage(page, 1);
  Handle_Set_Page(page);
}

// The visible document `step` away from the shown one (the first when none is shown);
// null at either end.
varn_item* qmk_indexview_app::NeighbourDocument(int step) const {
  if (!batch) return nullptr;
  const varn_fs& tree = batch->GetFS();
  const varn_item* shown = canvas ? canvas->document : nullptr;
  const int at = tree.find_item_position(shown);
  // The position is tested first: `shown` may be null, and it is dereferenced only once it has
  // been found in the tree.
  if (at < 0 || !varn_is_steppable_document(*shown)) return varn_steppable_document_from(tree, 0, 1);
  // The search starts one step beyond the shown document so that it cannot return that same one:
  // shown at 7 with step -1, it begins at 6 and goes down.
  return varn_steppable_document_from(tree, at + step, step);
}

void qmk_indexview_app::Handle_Page_Selected(WImageThumb* thumb) {
  if (thumb && thumb->page) Handle_Set_Page(thumb->page);
}

void qmk_indexview_app::handle_set_new_document() {
  // The timer is stopped before the document is opened, so one OpenLater of the page menu leads to
  // one opening.
  timer_next_document->stop();
  if (next_document) SelectDocument(next_document);
}

// This runs some time after the filter was applied, so batch and strip are tested again.
void qmk_indexview_app::handle_thumbload_first() {
  if (batch && areas_->thumbs) areas_->thumbs->SelectFirst();
}

// ---- toolbars ----

void qmk_indexview_app::Handle_GridView_Toggle() {
  areas_->table_box->setHidden(!areas_->table_box->isHidden());
  // The button's state is read back from the box instead of being flipped by itself, so the two
  // cannot drift apart.
  SetChecked(toolbars_->btn_table, !areas_->table_box->isHidden());
}

void qmk_indexview_app::Handle_ThumbView_Toggle() {
  areas_->thumbs_box->setHidden(!areas_->thumbs_box->isHidden());
  SetChecked(toolbars_->btn_thumbs, !areas_->thumbs_box->isHidden());
}

std::string qmk_indexview_app::FocusFieldName() const { return focus_field ? focus_field->name : std::string(); }

// Returns the name of the form's current field, not the text typed into it. FocusFieldName answers
// from focus_field, which is held separately.
std::string qmk_indexview_app::FormFieldText() const {
  return form && form->current_field ? form->current_field->name : std::string();
}

// A page the canvas marks viewed shows its mark on the strip.
void qmk_indexview_app::ConnectCanvasSignals() {
  canvas->OnTriggerProperties.connect(
      [this](C_Varnex_Shared_OCR_Trigger* trigger) { handle_OnTriggerProperties(trigger); });
  canvas->OnRightMenuPopup.connect([this](webui::WPopupMenu* menu) { handle_viewer_OnRightMenuPopup(menu); });
  canvas->OnPageViewed.connect([this](varn_item* page) {
    if (!areas_->thumbs) return;
    // The strip may have no thumbnail for the page, or a null one. find is used because indexing
    // the map would add an empty entry.
    const auto thumb = areas_->thumbs->ui_thumb.find(page);
    if (thumb != areas_->thumbs->ui_thumb.end() && thumb->second) thumb->second->update_doc_status();
  });
  ConnectAreaSignals();
}

// ---- the form's signals ----

void qmk_indexview_app::ConnectFormSignals() {
  // The form must exist when this is called. Calling it twice for the same form would run each
  // handler twice per signal.
  form->keyAccel.connect([this](webui::WKeyEvent event) { Handle_OnKeyAccel(event); });
  form->focusField.connect([this](varn_user_field_info* field) { Handle_OnFocusField(field); });
  form->updatedDocument.connect([this](varn_item* document) { handle_OnUpdatedDocument(document); });
  form->dataChanged.connect([this] { handle_OnDataChanged(); });
  form->masterKeyChanged.connect([this] { handle_OnMasterKeyChanged(); });
  form->zoomAll.connect([this] { handle_OnZoomAll(); });
}

// Sends the focus back to the field the form already holds as current, for use after a step that
// redrew the page. Without a current field nothing happens.
void qmk_indexview_app::RestoreFormFocus() {
  if (form && form->current_field) form->focus_field(form->current_field->name);
}

void qmk_indexview_app::UpdateThumbsStatus() {
  if (areas_ && areas_->thumbs) areas_->thumbs->UpdateItemsStatus();
}
