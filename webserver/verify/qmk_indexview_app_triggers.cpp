// The workspace's trigger work: the trigger panel's filling, a trigger's properties dialog, a
// trigger linked to a field's zone or a capture table's edge, a zone's links copied to another
// and a capture zone's properties.

#include "qmk_indexview_app.h"

#include "qmk_area_rules.h"
#include "qmk_field_properties_hook.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_side_panel.h"
#include "qmk_trigger_dialogs_hook.h"
#include "qmk_type_lock.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/C_LinkedModule.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/varn_HOCR.h>
#include <core/users/qmv_user.h>
#include <core/xls/varn_linkmodule_action.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kModule = "varn_qmv.exe";

// The type may be saved: nobody, or this user, holds it.
bool MaySaveType(C_Varnex_Shared_Type& type, C_Varnex_Job& job, const std::string& user_id) {
  return type.db_CanEditType(job, user_id) != 0;
}

std::string Millimetres(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

}  // namespace

void qmk_indexview_app::FillTriggerPanel() {
  if (!panels_->trigger_panel) return;
  if (batch && batch->GetJob()) batch->GetJob()->current_doc_type = edit_type.get();
  panels_->trigger_panel->SetDocumentType(edit_type.get(), canvas->document);
  panels_->trigger_panel->set_current(this, FormFieldText(), batch.get(), canvas->document, canvas->page);
}

std::vector<std::string> qmk_indexview_app::WordsOfTrigger(const C_Varnex_Shared_OCR_Trigger& trigger) const {
  std::vector<std::string> texts, boxes, attributes;
  if (!canvas || !canvas->page_words) return texts;
  int rect[4] = {0, 0, 0, 0};
  if (!canvas->MMToPixNoZoom(trigger.trigger_zone[0], trigger.trigger_zone[1], rect[0], rect[1]) ||
      !canvas->MMToPixNoZoom(trigger.trigger_zone[2], trigger.trigger_zone[3], rect[2], rect[3]))
    return texts;
  canvas->page_words->get_words_at_rect_area(rect, texts, boxes, attributes);
  return texts;
}

// The type's check-out for this user; a type another user holds is said so instead of
// refusing without a word.
bool qmk_indexview_app::CheckOutTypeOrSayWhoHolds() {
  if (edit_type->db_CheckOut(batch.get(), app_->user().id())) return true;
  const std::string holder = qmk_type_other_holder(edit_type.get(), *batch->GetJob());
  if (!holder.empty()) qmk_show_type_held_by_other(holder);
  return false;
}

// The type (and the job) may change: the user has the right and holds the type's check-out.
// A check-out taken here shows on the type panel at once, so that its button releases what
// it says.
bool qmk_indexview_app::MayChangeDefinitions() {
  if (!UserCanEditTemplate() || !CheckOutTypeOrSayWhoHolds()) return false;
  if (panels_->type_props) panels_->type_props->Activation();
  return true;
}

void qmk_indexview_app::handle_OnTriggerProperties(C_Varnex_Shared_OCR_Trigger* trigger) {
  CNFLogAv log(kModule, "qmk_indexview_app::handle_OnTriggerProperties", 0);
  check_activity();
  if (!trigger || !batch || !batch->GetJob()) return;
  C_Varnex_Job& job = *batch->GetJob();
  if (MayChangeDefinitions()) {
    qmk_trigger_properties_context context;
    context.trigger = trigger;
    context.document = canvas->document;
    context.page_number = std::max(1, canvas->page_number);
    context.batch = batch.get();
    context.type = edit_type.get();
    context.words = WordsOfTrigger(*trigger);
    const std::string id = trigger->trigger_id;
    if (qmk_show_trigger_properties(context)) {
      job.SetEdited(1);
      job.Save(0);
      std::vector<varn_item*> found;
      if (canvas->document) batch->ExecuteBatchDocActionsBeforeType(canvas->document, found, 1, 0);
      if (edit_type) {
        edit_type->SetEdited();
        SaveEditedType();
        if (canvas->document) batch->ExecuteBatchDocActionsAfterType(canvas->document, found, edit_type.get(), 1, 0);
      }
      if (canvas->document) batch->Validate_Item(canvas->document, "", 0, 0, 0);
      // The overlays point at the triggers: a deleted one must leave them at once.
      ShowPageAgain(1, 0);
      if (C_Varnex_Shared_OCR_Trigger* kept = job.FindTrigger(id, edit_type.get(), nullptr))
        canvas->SetZoneToolTarget(kept->trigger_id, kept->trigger_name, "");
      canvas->UpdateView();
    }
  }
  FillTriggerPanel();
  if (panels_->trigger_panel) {
    panels_->trigger_panel->PopulateItem();
    panels_->trigger_panel->busy = 0;
  }
}

// Links the trigger once to the zone (its key a zone id or field name): the first link moves
// the zone to document millimetres; the positions of the zone's triggers on this document
// become its references. 1 when linked (or without a document), 0 when not.
int qmk_indexview_app::AddTriggerToField(const std::string& field_key, const std::string& trigger_name) {
  CNFLogAv log(kModule, "qmk_indexview_app::AddTriggerToField", 0);
  if (!canvas || !canvas->document) return 1;
  check_activity();
  if (!batch || !batch->GetJob() || !MayChangeDefinitions()) return 0;
  C_Varnex_Shared_Type_DataField* zone = edit_type->GetField(field_key);
  if (!zone) return 0;
  std::string list = zone->LinkedTriggers();
  const bool first = list.empty();
  if (!qmk_area_rules::AddLinkedTrigger(list, trigger_name)) return 0;
  if (first)
    canvas->templateRect_mm_2docRect_mm(zone->left, zone->top, zone->right, zone->bottom, &zone->left, &zone->top,
                                        &zone->right, &zone->bottom);
  zone->SetLinkedTriggers(list);
  RecordTriggerPositions(zone);
  edit_type->SetEdited();
  SaveEditedType();
  return 1;
}

// The page, the form and its focus after a zone's trigger links changed.
void qmk_indexview_app::AfterTriggerLink() {
  ShowPageAgain(1, 0);
  RestoreFormFocus();
  UpdateStatusText();
  canvas->SetCursorMode(1);
}

void qmk_indexview_app::handle_OnFieldLinkToTrigger(const std::string& object_id, const std::string& trigger_id) {
  check_activity();
  if (!batch || !edit_type) return;
  const C_Varnex_Shared_OCR_Trigger* trigger = batch->GetJob()->FindTrigger(trigger_id, edit_type.get(), nullptr);
  C_Varnex_Shared_Type_DataField* zone = edit_type->GetField(object_id);
  if (edit_type->GetObjectType(object_id) != 1 || !trigger || !zone) return;
  if (!AddTriggerToField(zone->guid, trigger->trigger_name)) return;
  CheckDocumentTypeLoaded(canvas->document, false);
  AfterTriggerLink();
}

void qmk_indexview_app::handle_OnFieldCopyTriggers(const std::string& source_id, const std::string& target_id) {
  check_activity();
  if (!batch || !edit_type) return;
  if (edit_type->GetObjectType(source_id) != 1 || edit_type->GetObjectType(target_id) != 1) return;
  C_Varnex_Shared_Type_DataField* source = edit_type->GetField(source_id);
  C_Varnex_Shared_Type_DataField* target = edit_type->GetField(target_id);
  // Asked once for all the links: a type held by another user is said so once.
  if (!source || !target || !MayChangeDefinitions()) return;
  const std::string target_guid = target->guid;
  for (const std::string& name : source->LinkedTriggerNames()) AddTriggerToField(target_guid, name);
  AfterTriggerLink();
}

void qmk_indexview_app::handle_OnGridLinkToTrigger(const std::string&, const std::string& trigger_id, int mouse_mode) {
  check_activity();
  if (!batch || !MayChangeDefinitions()) return;
  const C_Varnex_Shared_OCR_Trigger* trigger = batch->GetJob()->FindTrigger(trigger_id, edit_type.get(), nullptr);
  if (!trigger) return;
  varn_linkmodule_action action;
  action.page = canvas->page_number;
  action.object_id = canvas->selected_guid;
  action.code = qmk_area_rules::GridLinkAction(mouse_mode);
  action.argument1 = trigger->trigger_name;
  canvas->SetActivateLinkedModule(canvas->active_module ? canvas->active_module->name : canvas->selected_guid);
  if (!canvas->active_module || !qmk_imagew_canvas::SendAction(canvas->active_module, action)) return;
  canvas->SaveTarget();
  canvas->SetCursorMode(4);
  canvas->RestoreTarget();
  canvas->UpdateObjectsView();
}

// A capture zone's properties, for the holder of the type's check-out.
void qmk_indexview_app::handle_OnObjectProperties(const std::string& object_id, const std::string& text) {
  check_activity();
  if (!batch || !edit_type) return;
  C_Varnex_Shared_Type_DataField* zone = edit_type->GetField(object_id);
  if (!zone || !MayChangeDefinitions()) return;
  qmk_field_properties_context context;
  context.document = canvas->document;
  context.page_number = std::max(1, canvas->page_number);
  context.field = zone;
  context.batch = batch.get();
  context.type = edit_type.get();
  context.action = text;
  const std::string name = zone->datafield;
  if (!qmk_show_field_properties(context)) return;
  edit_type->SetEdited();
  SaveEditedType();
  if (canvas->document) batch->Validate_Item(canvas->document, name, 0, 0, 0);
  form->SetPage(canvas->page, 0, 1);
  form->focus_field(name);
  canvas->UpdateObjectsView();
  canvas->UpdateView();
}

int qmk_indexview_app::LinkTriggerToZone(C_Varnex_Shared_Type& type, C_Varnex_Job& job, const std::string& user_id,
                                         const std::string& field_name, const std::string& trigger_name) {
  C_Varnex_Shared_Type_DataField* zone = type.GetField(field_name);
  if (!zone || !MaySaveType(type, job, user_id)) return 0;
  std::vector<std::string> names = zone->LinkedTriggerNames();
  if (std::find(names.begin(), names.end(), trigger_name) == names.end()) {
    const std::string list = zone->LinkedTriggers();
    zone->properties["linkedtriggers"] = list.empty() ? trigger_name : list + "|" + trigger_name;
  }
  // The zone keeps its place relative to where the trigger's text was marked.
  if (const C_Varnex_Shared_OCR_Trigger* trigger = job.FindTrigger(trigger_name, &type, nullptr)) {
    zone->properties["trigger_offset_x"] = Millimetres(zone->left - trigger->trigger_zone[0]);
    zone->properties["trigger_offset_y"] = Millimetres(zone->top - trigger->trigger_zone[1]);
  }
  type.SetEdited();
  return type.Save(job);
}
