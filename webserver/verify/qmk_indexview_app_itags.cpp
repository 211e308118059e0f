// Zaredor-Udu results on the page: the pin turns a result into a trigger on the found label and
// the field's zone on the found value; the options button chooses among the candidates; a new
// tag clears the field's result on the document and processes it again.

#include "qmk_indexview_app.h"

#include "qmk_area_rules.h"
#include "qmk_indexview_progress_scope.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_trigger_dialogs_hook.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/pat_res_candidate_list.h>

#include <cstdlib>

namespace {

constexpr const char* kModule = "varn_qmv.exe";

// A rectangle of page pixels as millimetres of the canvas's page.
void ToMillimetres(qmk_imagew_canvas& canvas, const qmk_area_rules::PixelRect& rect, float out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0;
  canvas.PixToMMNoZoom(rect.left, rect.top, out[0], out[1]);
  canvas.PixToMMNoZoom(rect.right, rect.bottom, out[2], out[3]);
}

void SetZoneRect(C_Varnex_Shared_Type_DataField& zone, const float rect[4]) {
  zone.left = zone.template_left = rect[0];
  zone.top = zone.template_top = rect[1];
  zone.right = zone.template_right = rect[2];
  zone.bottom = zone.template_bottom = rect[3];
  zone.has_zone = 1;
}

}  // namespace

// The pin: a trigger "patcv_<field>_<lookup value>" on the label the result was found by and
// the field's zone on its value, linked to it, for every document of the type.
void qmk_indexview_app::handle_OnItagToZone(C_Varnex_Shared_OCR_Trigger* result) {
  CNFLogAv log(kModule, "qmk_indexview_app::handle_OnItagToZone", 0);
  check_activity();
  if (!result || !batch || !edit_type || !canvas->document || !MayChangeDefinitions()) return;
  C_Varnex_Job& job = *batch->GetJob();
  varn_item* document = canvas->document;
  const std::string& field_name = result->linked_field;
  const std::string value_rect = document->get_FieldValue("FIELD_OCR_RECT_" + field_name);
  const std::string lookup = document->get_FieldValue("sysval_dbLookupField_" + field_name);
  const std::string page_index = document->get_FieldValue("trigger_page_" + result->trigger_name);
  if (value_rect.empty() || lookup.empty() || page_index.empty()) return;
  const int index = std::atoi(page_index.c_str());
  varn_item* found_page = document->get_item(index);
  if (!found_page) return;
  const std::string label_rect = found_page->get_FieldValue("trigger_rect_" + result->trigger_name);
  if (label_rect.empty()) return;
  const int page_number = index + 1;
  const int rule = qmk_area_rules::ZonePageRule(page_number, canvas->page_count);

  auto trigger = std::make_unique<C_Varnex_Shared_OCR_Trigger>(&job);
  trigger->trigger_doctype_owned = 1;
  trigger->trigger_doctype_guid = edit_type->GetGuid();
  trigger->trigger_showonpage = rule;
  trigger->trigger_action = "createfieldposlink";
  trigger->SetOrigin(2);
  trigger->trigger_name = job.CheckTriggerName("patcv_" + field_name + "_" + lookup, edit_type.get(), nullptr);
  trigger->trigger_textexist = lookup;
  float label[4];
  ToMillimetres(*canvas, qmk_area_rules::ParseRect(label_rect), label);
  trigger->trigger_zone = {label[0], label[1], label[2], label[3]};
  const std::string trigger_name = trigger->trigger_name;
  AddNewTrigger(std::move(trigger));
  job.Save(0);

  float value[4];
  ToMillimetres(*canvas, qmk_area_rules::ParseRect(value_rect), value);
  varn_user_field_info* field = job.GetUserField(field_name);
  if (!field || (job.MasterKeyActive() && job.IsMasterField(field_name))) return;
  C_Varnex_Shared_Type_DataField* zone = edit_type->GetField(field_name);
  // A definition without a zone (as focusing a field adds them) gets its first zone as a new one.
  const bool created = !zone || !zone->has_zone;
  ProgressScope scope(
      *app_, form.get(),
      NewProgressDialog("Leyendo zona...", 0, created ? "Nueva zona de captura" : "Zona de campo modificada"), 100);
  if (created) {
    const std::string ocr = canvas->page ? canvas->page->get_FieldValue("OCR") : std::string();
    if (!zone) edit_type->CheckFields(0, ocr, job);
    zone = edit_type->GetField(field_name);
    if (!zone) return;
    const qmk_area_rules::CaptureSettings capture = qmk_area_rules::CaptureByFieldType(field->GetFieldType());
    zone->SetOcrEngine(job.ocr_engine.empty() ? app_->client().OcrEngineType() : job.ocr_engine);
    if (!capture.kind.empty()) zone->SetSearchType(capture.kind);
    if (!capture.charset.empty()) zone->SetCharset(capture.charset);
    zone->SetDisplaySettings(255, 255, 0, 128);
    C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_LoadDefaultValues(job, zone,
                                                                           std::to_string(field->GetFieldType()));
    if (ocr == "varn_ascii2hocr") zone->SetOcrEngine("Varnex PDF Import (DirectText)");
  }
  zone->page_rule = rule;
  zone->SetOcrEnabled(1);
  zone->SetLinkedTriggers(trigger_name);
  SetZoneRect(*zone, value);
  edit_type->SetEdited();
  if (!created) {
    RecordTriggerPositions(zone);
    document->set_FieldValue("sys_processed", "", 0);
  }
  edit_type->ReadOCRFields(document, field_name, batch.get());
  batch->Validate_Item(document, field_name, 0, 0, 0);
  canvas->SetPage(canvas->page, batch.get());
  canvas->UpdateObjectsView();
  form->SetPage(canvas->page, created ? 1 : 0, created ? 0 : 1);
  edit_type->SetEdited();
  SaveEditedType();
  if (created) {
    LogZoneActivity("ZoneCreated", "/docnum:" + std::to_string(DocumentNumber()) + "/field:" + field_name);
  } else {
    LogEnterprise("UserOCRZoneChanged", "field:" + field_name, edit_type->GetGuid(), "document_type");
  }
  form->focus_field(field_name);
  canvas->UpdateView();
}

// The options button: the result's candidates; one chosen reloads the master key or, when the
// dialog asks for it, processes the document again.
void qmk_indexview_app::handle_OnSelItagResult(C_Varnex_Shared_OCR_Trigger* result) {
  check_activity();
  if (!result || !batch || !canvas->document) return;
  const std::string field_name = result->linked_field;
  qmk_itag_candidates_context context;
  context.title = qmk_loc(*app_, "Seleccione nuevo valor") + " (" + field_name + ")";
  context.simple_view = settings_->simple_view;
  context.result = result;
  context.batch = batch.get();
  context.document = canvas->document;
  context.page = canvas->page;
  if (!qmk_show_itag_candidates(context)) return;
  batch->Validate_Item(canvas->document, "", 0, 0, 0);
  if (batch->GetJob()->IsMasterField(field_name))
    handle_OnMasterKeyChanged();
  else if (context.reprocess)
    handle_reprocess();
  form->current_field_name.clear();
  canvas->SetPage(canvas->page, batch.get());
  form->SetPage(canvas->page, 0, 1);
  canvas->selected_guid.clear();
  form->focus_field(field_name);
  canvas->UpdateView();
  UpdateStatusText();
  RestoreFormFocus();
}

// After a new tag of the field, or one deleted from the Zaredor-Udu panel: its value and reading
// on the shown document are cleared, the pages forget their trigger hashes and the document is
// processed again. The side panel in view stays (the Zaredor-Udu panel refills itself).
void qmk_indexview_app::ResetZaredoruduField(varn_user_field_info* field) {
  CNFLogAv log(kModule, "qmk_indexview_app::ResetZaredoruduField", 0);
  if (!field || !batch || !canvas || !canvas->document) return;
  varn_item* document = canvas->document;
  const std::string& name = field->GetName();
  ProgressScope scope(
      *app_, nullptr,
      app_->CreateProgressDialog(qmk_loc(*app_, "Progreso"), qmk_loc(*app_, "Procesando documento"), 0, 0, false), 0);
  batch->SetUserFieldValue(document, name, "", 0, 1);
  batch->ResetFieldStatus(document, name);
  std::string value;
  batch->GetUserFieldValue(document, name, value, "");
  batch->SetUserFieldValue(document, name, value, 1, 1);
  for (int p = 0; p < document->get_item_count(); ++p) document->get_item(p)->delete_Field("trigger_hash");
  ProcessDocumentPages(document, 1, "");
  int owned = 0;
  for (C_Varnex_Shared_OCR_Trigger* trigger : batch->GetJob()->GetTriggersVector(edit_type.get(), nullptr, owned))
    if (trigger->linked_field == name)
      load_pat_res_candidate_vector(trigger->linked_field, document, trigger->pat_res_candidates);
  batch->Validate_Item(document, "", 0, 0, 0);
  form->current_field_name.clear();
  canvas->SetPage(canvas->page, batch.get());
  form->SetPage(canvas->page, 0, 1);
  canvas->selected_guid.clear();
  form->focus_field(name);
  canvas->UpdateView();
  UpdateStatusText();
  RestoreFormFocus();
}
