// The workspace's trigger work: the trigger panel's filling, a trigger's properties dialog and
// a trigger linked to a field's zone.

#include "qmk_indexview_app.h"

#include "qmk_indexview_side_panels.h"
#include "qmk_side_panel.h"
#include "qmk_trigger_dialogs_hook.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/varn_HOCR.h>
#include <core/users/qmv_user.h>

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

void qmk_indexview_app::handle_OnTriggerProperties(C_Varnex_Shared_OCR_Trigger* trigger) {
  CNFLogAv log(kModule, "qmk_indexview_app::handle_OnTriggerProperties", 0);
  if (!trigger || !batch || !batch->GetJob()) return;
  C_Varnex_Job& job = *batch->GetJob();
  qmk_trigger_properties_context context;
  context.trigger = trigger;
  context.document = canvas->document;
  context.page_number = std::max(1, canvas->page_number);
  context.batch = batch.get();
  context.type = edit_type.get();
  context.words = WordsOfTrigger(*trigger);
  if (qmk_show_trigger_properties(context)) {
    job.SetEdited(1);
    job.Save(0);
    if (edit_type && MaySaveType(*edit_type, job, app_->user().id())) {
      edit_type->SetEdited();
      edit_type->Save(job);
    }
    // The overlays point at the triggers: a deleted one must leave them at once.
    canvas->UpdateObjectsView();
  }
  FillTriggerPanel();
  if (panels_->trigger_panel) {
    panels_->trigger_panel->PopulateItem();
    panels_->trigger_panel->busy = 0;
  }
}

int qmk_indexview_app::AddTriggerToField(const std::string& field_name, const std::string& trigger_name) {
  CNFLogAv log(kModule, "qmk_indexview_app::AddTriggerToField", 0);
  if (!edit_type || !batch || !batch->GetJob()) return 0;
  return LinkTriggerToZone(*edit_type, *batch->GetJob(), app_->user().id(), field_name, trigger_name);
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
