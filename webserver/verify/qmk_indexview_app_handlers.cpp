// The workspace's filters, walking the strip and the batch table, the form's signals and the
// view toggles. Handlers of later pieces (the page menu, the action buttons, reprocessing the
// search) keep their place and do nothing yet.

#include "qmk_indexview_app.h"

#include "WImageThumb.h"
#include "qmk_batch_tableview.h"
#include "qmk_indexview_areas.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_indexview_toolbars.h"
#include "qmk_indexview_watchdog.h"
#include "qmk_indexview_widgets.h"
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
#include <webui/WCssDecorationStyle.h>
#include <webui/WFont.h>
#include <webui/WKeyEvent.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

bool IsReadyToIndex(const varn_item& document) { return document.get_FieldValue("doc_status") == "manual_index"; }

bool IsIndexed(const varn_item& document) {
  const std::string status = document.get_FieldValue("doc_status");
  return status == "system_indexed" || status == "user_indexed";
}

}  // namespace

// ---- filters ----

void qmk_indexview_app::handle_SetFilters(const std::string& filter) {
  if (!batch) return;
  varn_fs& tree = batch->GetFS();
  if (filter == "only_ready_to_index") {
    varn_show_only_documents(tree, IsReadyToIndex);
  } else if (filter == "onlyerrors") {
    varn_show_documents(tree, [](const varn_item& document) { return document.val_error != 0; });
  } else if (filter == "onlyindexed") {
    varn_show_documents(tree, IsIndexed);
  } else {
    varn_show_documents(tree, [](const varn_item&) { return true; });
  }
  ShowFilteredBatch();
}

void qmk_indexview_app::handle_SetFiltersDocId(const std::string& document_id) {
  if (!batch) return;
  varn_show_only_documents(batch->GetFS(), [&](const varn_item& document) {
    return varn_compare_ids(document.get_guid(), document_id) != 0;
  });
  ShowFilteredBatch();
}

void qmk_indexview_app::handle_SetFiltersDocType(const std::string& type_id) {
  if (!batch) return;
  varn_show_only_documents(
      batch->GetFS(), [&](const varn_item& document) { return document.get_FieldValue("shared_type_id") == type_id; });
  ShowFilteredBatch();
}

// Empties canvas and form, lists the visible documents again and opens the first page
// once the browser has the new list.
void qmk_indexview_app::ShowFilteredBatch() {
  if (canvas) canvas->SetPage(nullptr, batch.get());
  ShowFormPage(nullptr);
  if (areas_->table_view) areas_->table_view->PopulateBatch();
  if (areas_->thumbs) areas_->thumbs->PopulateView();
  timer_thumbload->start();
}

// ---- documents and pages ----

void qmk_indexview_app::handle_ondocument_selected(varn_item* document) {
  if (document && document != canvas->document) SelectDocument(document);
}

void qmk_indexview_app::ShowFormPage(varn_item* page) {
  if (form) form->SetPage(page, 1, 0);
}

// Shows the document's first page and marks it on the strip (SelectPage reports nothing).
void qmk_indexview_app::SelectDocument(varn_item* document) {
  if (!document || document->get_item_count() == 0) return;
  varn_item* page = document->get_item(0);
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
  if (at < 0 || !varn_is_steppable_document(*shown)) return varn_steppable_document_from(tree, 0, 1);
  return varn_steppable_document_from(tree, at + step, step);
}

void qmk_indexview_app::Handle_Page_Selected(WImageThumb* thumb) {
  if (thumb && thumb->page) Handle_Set_Page(thumb->page);
}

void qmk_indexview_app::handle_set_new_document() {
  timer_next_document->stop();
  if (next_document) SelectDocument(next_document);
}

void qmk_indexview_app::handle_thumbload_first() {
  if (batch && areas_->thumbs) areas_->thumbs->SelectFirst();
}

// Page keys walk the documents, as the buttons' tooltips say.
void qmk_indexview_app::handle_KeyWentDown(const webui::WKeyEvent& event) {
  if (!batch) return;
  if (event.key() == webui::Key::PageDown) Handle_NextDocument();
  if (event.key() == webui::Key::PageUp) Handle_PrevDocument();
}

// ---- toolbars ----

// One 80-pixel button per custom action of the job; their scripts run once the script
// host is wired to the workspace.
int qmk_indexview_app::BuildActionButtons() {
  if (toolbars_->action_bar || batch->GetJob()->custom_actions.empty()) return 0;
  auto holder = std::make_unique<webui::WContainerWidget>();
  toolbars_->action_bar = holder->addNew<webui::WToolBar>();
  for (const C_Varnex_Job::CustomAction& action : batch->GetJob()->custom_actions) {
    auto* button = toolbars_->action_bar->addButton(std::make_unique<webui::WPushButton>(action.caption));
    button->setToolTip(action.tooltip);
    button->setWidth(webui::WLength(80));
    webui::WFont font;
    font.setSize(webui::WLength(11));
    button->decorationStyle().setFont(font);
    toolbars_->action_buttons.push_back(button);
  }
  areas_->right_layout->addWidget(std::move(holder));
  return 1;
}

void qmk_indexview_app::UpdateFollowErrorsButtons() {
  const bool on = app_->user().get_param_value("qmk_indexview_followErrorsTab", "0") == "1";
  for (webui::WPushButton* button : {toolbars_->btn_follow_errors, toolbars_->simple_follow_errors}) {
    if (button) button->toggleStyleClass("btn-success", on);
  }
}

void qmk_indexview_app::Handle_GridView_Toggle() {
  areas_->table_box->setHidden(!areas_->table_box->isHidden());
  SetChecked(toolbars_->btn_table, !areas_->table_box->isHidden());
}

void qmk_indexview_app::Handle_ThumbView_Toggle() {
  areas_->thumbs_box->setHidden(!areas_->thumbs_box->isHidden());
  SetChecked(toolbars_->btn_thumbs, !areas_->thumbs_box->isHidden());
}

std::string qmk_indexview_app::FocusFieldName() const { return focus_field ? focus_field->name : std::string(); }

std::string qmk_indexview_app::FormFieldText() const {
  return form && form->current_field ? form->current_field->name : std::string();
}

// A page the canvas marks viewed shows its mark on the strip.
void qmk_indexview_app::ConnectCanvasSignals() {
  canvas->OnTriggerProperties.connect(
      [this](C_Varnex_Shared_OCR_Trigger* trigger) { handle_OnTriggerProperties(trigger); });
  canvas->OnPageViewed.connect([this](varn_item* page) {
    if (!areas_->thumbs) return;
    const auto thumb = areas_->thumbs->ui_thumb.find(page);
    if (thumb != areas_->thumbs->ui_thumb.end() && thumb->second) thumb->second->update_doc_status();
  });
  ConnectAreaSignals();
}

// ---- the form's signals ----

void qmk_indexview_app::ConnectFormSignals() {
  form->keyAccel.connect([this](webui::WKeyEvent event) { Handle_OnKeyAccel(event); });
  form->focusField.connect([this](varn_user_field_info* field) { Handle_OnFocusField(field); });
  form->updatedDocument.connect([this](varn_item* document) { handle_OnUpdatedDocument(document); });
  form->dataChanged.connect([this] { handle_OnDataChanged(); });
  form->masterKeyChanged.connect([this] { handle_OnMasterKeyChanged(); });
  form->zoomAll.connect([this] { handle_OnZoomAll(); });
}

void qmk_indexview_app::RestoreFormFocus() {
  if (form && form->current_field) form->focus_field(form->current_field->name);
}
void qmk_indexview_app::handle_action_buttons_timer() {}
void qmk_indexview_app::handle_OnSelectedType(const std::string&) {}

void qmk_indexview_app::UpdateThumbsStatus() {
  if (areas_ && areas_->thumbs) areas_->thumbs->UpdateItemsStatus();
}
void qmk_indexview_app::handle_reprocess_search() {}
void qmk_indexview_app::Handle_drop_down_menu_clicked(WImageThumb*, const webui::WMouseEvent&) {}
