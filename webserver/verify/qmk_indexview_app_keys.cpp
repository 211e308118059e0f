// The workspace's keys (page and document walking, canvas scrolling and zooming, the mouse
// modes, resetting and reprocessing the document), the Tab-to-errors setting with its two
// toggles, and reprocessing the documents chosen in the batch table in one run.

#include "qmk_indexview_app.h"

#include "qmk_batch_tableview.h"
#include "qmk_indexview_areas.h"
#include "qmk_indexview_command_rules.h"
#include "qmk_indexview_progress_scope.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_indexview_toolbars.h"
#include "qmk_indexview_widgets.h"
#include "varn_batch_docs_thumb_big.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/users/qmv_user.h>
#include <core/util/C_PreciseTimer.h>
#include <webui/KeyRule.h>
#include <webui/WContainerWidget.h>
#include <webui/WKeyEvent.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>

#include <cstdio>

namespace rules = qmk_indexview_command_rules;
using rules::KeyAction;

namespace {

constexpr const char* kFollowErrorsTab = "qmk_indexview_followErrorsTab";

void ClickIfEnabled(webui::WPushButton* button) {
  if (button && button->isEnabled()) button->clicked().emit(webui::WMouseEvent());
}

}  // namespace

// ---- keys ----

// The page's keys reach the workspace when released; their browser defaults are taken over
// while the workspace is shown (F5 would reload the page and lose the session's work).
void qmk_indexview_app::ConnectWorkspaceKeys() {
  page_keys_ = app_->globalKeyWentUp().connect([this](const webui::WKeyEvent& event) { handle_KeyWentDown(event); });
  std::vector<webui::KeyRule> keys;
  for (const rules::PreventedKey& key : rules::PreventedKeys()) {
    webui::WFlags<webui::KeyboardModifier> required;
    if (key.ctrl) required = webui::KeyboardModifier::Control;
    if (key.shift) required = webui::KeyboardModifier::Shift;
    keys.push_back({key.code, key.code, required, {}});
  }
  webui::preventDefaultKeys(*app_->globalKeys(), keys);
}

// A page that is going away has dropped its key signal already: its keys are left alone then.
void qmk_indexview_app::DisconnectWorkspaceKeys() {
  if (!page_keys_.connected()) return;
  page_keys_.disconnect();
  if (app_) webui::preventDefaultKeys(*app_->globalKeys(), {});
}

void qmk_indexview_app::handle_KeyWentDown(const webui::WKeyEvent& event) {
  check_activity();
  if (!batch) return;
  const int code = static_cast<int>(event.key());
  const bool ctrl = event.modifiers().test(webui::KeyboardModifier::Control);
  const bool shift = event.modifiers().test(webui::KeyboardModifier::Shift);
  const KeyAction action = rules::ActionOfKey(code, ctrl, shift);
  // Only the workspace's own keys are traced: keys typed into fields would give their values away.
  if (action == KeyAction::none || action == KeyAction::stop) return;
  std::printf("keyCode %d ctrl %d\n", code, ctrl ? 1 : 0);
  std::fflush(stdout);
  RunKeyAction(action, code);
}

void qmk_indexview_app::RunKeyAction(KeyAction action, int code) {
  const bool mode_keys = (app_->user().IsEditor() || mode == 1) && !settings_->simple_view;
  switch (action) {
    case KeyAction::page_previous:
      return Handle_PagePrev();
    case KeyAction::page_next:
      return Handle_PageNext();
    case KeyAction::page_first:
      return Handle_PageFirst();
    case KeyAction::page_last:
      return Handle_PageLast();
    case KeyAction::scroll_left:
    case KeyAction::scroll_right:
    case KeyAction::scroll_up:
    case KeyAction::scroll_down:
      if (canvas) canvas->ScrollImage(rules::ScrollCode(action));
      return;
    case KeyAction::document_previous:
      return Handle_PrevDocument();
    case KeyAction::document_next:
      return Handle_NextDocument();
    case KeyAction::zoom_all:
      return Handle_ZoomAll();
    case KeyAction::zoom_width:
      return Handle_ZoomWidth();
    case KeyAction::zoom_sector:
      if (canvas) canvas->ZoomSector(rules::KeySector(code));
      return;
    case KeyAction::zone_mode:
      if (mode_keys) ClickIfEnabled(toolbars_->btn_mode_zones);
      return;
    case KeyAction::text_mode:
      return ClickIfEnabled(toolbars_->btn_mode_text);
    case KeyAction::itag_mode:
      if (mode_keys) ClickIfEnabled(toolbars_->btn_mode_itag);
      return;
    case KeyAction::reset_and_reprocess:
      // As the simple toolbar's reprocess button: the reprocessing follows the reset's question
      // whatever its answer.
      handle_reset_doc();
      handle_reprocess();
      if (canvas) canvas->UpdateView();
      return;
    case KeyAction::none:
    case KeyAction::stop:
      return;
  }
}

// ---- the Tab setting ----

// "1" turns it off; any other stored value ("0", or one the toggles never write) turns it on
// only when it was "0".
void qmk_indexview_app::handle_toggle_followErrorsTab() {
  check_activity();
  const std::string value = app_->user().get_param_value(kFollowErrorsTab, "0");
  app_->user().save_param(kFollowErrorsTab, value == "0" ? "1" : "0");
  UpdateFollowErrorsTabButtons();
}

void qmk_indexview_app::UpdateFollowErrorsTabButtons() {
  const bool on = app_->user().get_param_value(kFollowErrorsTab, "0") == "1";
  for (webui::WPushButton* button : {toolbars_->btn_follow_errors, toolbars_->simple_follow_errors}) {
    if (button) button->toggleStyleClass("btn-success", on);
  }
}

// ---- reprocessing several documents ----

std::vector<varn_item*> qmk_indexview_app::ChosenTableDocuments() const {
  std::vector<varn_item*> documents;
  for (int row : areas_->table_view->ChosenRows())
    if (varn_item* document = areas_->table_view->RowDocument(row)) documents.push_back(document);
  return documents;
}

int qmk_indexview_app::handle_reprocess_selected_documents() {
  check_activity();
  if (!areas_->table_view || !batch || !form) return 1;
  const int count = static_cast<int>(areas_->table_view->ChosenRows().size());
  std::string question = qmk_loc(*app_, "Desea reprocesar los %d elemento(s) seleccionado(s)");
  ReplacePlaceholder(question, "%d", std::to_string(count));
  if (webui::WMessageBox::show(qmk_loc(*app_, "Atención"), HtmlEscaped(question),
                               webui::StandardButton::Yes | webui::StandardButton::Cancel) !=
      webui::StandardButton::Yes)
    return 1;
  const std::vector<varn_item*> documents = ChosenTableDocuments();
  form->focus_field("");
  {
    ProgressScope run(*app_, form.get(), NewProgressDialog("Procesando documentos", count), 1);
    if (run.dialog()) run.dialog()->SetText(qmk_loc(*app_, "Procesando documento, espere por favor"));
    // Each document is reset and validated itself, then they are processed in table order.
    for (varn_item* document : documents) {
      batch->ResetDocToDefaults(document);
      document->set_FieldValue("doc_status", "toreprocess", 0);
      batch->Validate_Item(document, "", 0, 0, 0);
    }
    batch->SetEdited(1);
    int k = 0;
    for (varn_item* document : documents) {
      ++k;
      std::string text = qmk_loc(*app_, "Procesando Documento %d de %d");
      ReplacePlaceholder(text, "%d", std::to_string(k));
      ReplacePlaceholder(text, "%d", std::to_string(count));
      if (run.dialog()) {
        run.dialog()->SetText(text);
        run.dialog()->SetPos(k, count);
      }
      C_PreciseTimer timer(true);
      ProcessDocumentPages(document, 1, "");
      timer.StopTimer();
      if (batch->GetJob()->is_db_job())
        batch->EnterpriseLogEvent(document, "UserDocumentReprocess", "", timer.GetTimeInSeconds(), "", "");
    }
    RefreshAfterSeveralReprocessed();
  }
  if (areas_->table_box && !areas_->table_box->isHidden()) areas_->table_view->UpdateBatchData(1);
  if (form->document) areas_->table_view->set_selected_fsdoc(form->document);
  return 1;
}

void qmk_indexview_app::RefreshAfterSeveralReprocessed() {
  if (!canvas) return;
  CheckDocumentTypeLoaded(canvas->document, false);
  ShowDocumentTables(canvas->document, 1);
  canvas->UpdateObjectsView();
  form->SetPage(canvas->page, 1, 0);
  if (form->current_field) form->focus_field(form->current_field->name);
  if (areas_->thumbs) {
    areas_->thumbs->PopulateItems(areas_->thumbs->first_shown);
    areas_->thumbs->UpdateItemsStatus();
  }
  UpdateStatusText();
}
