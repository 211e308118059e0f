// An area drawn on the page (or the word clicked) read by the canvas's mouse mode: its words
// into the focused field (every user), or, with the right to change the document type and its
// check-out, the field's capture zone, a trigger, an anchor, a capture table or a new type;
// a Zaredor-Udu of the field from its words.

#include "qmk_indexview_app.h"

#include "qmk_area_rules.h"
#include "qmk_batch_tableview.h"
#include "qmk_dblinks_panel.h"
#include "qmk_indexview_areas.h"
#include "qmk_indexview_progress_scope.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_side_panel.h"
#include "qmk_trigger_dialogs_hook.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webui/WScrollArea.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/C_LinkedModule.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/log/CNFLogAv.h>
#include <core/ocr/varn_HOCR.h>
#include <core/users/qmv_user.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webui/WScrollArea.h>

#include <opencv2/core/types.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kModule = "varn_qmv.exe";

using qmk_area_rules::AreaWords;

// The format must hold exactly one floating-point conversion: "%.04f" with 12.5 gives "12.5000".
// The buffer takes even the largest float at six decimals: sign, 39 digits, point, 6 decimals and
// the terminator make 48.
std::string Formatted(const char* format, float value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Replaces the first %s by hand instead of using printf, so a percent sign inside the value does
// no harm. A format without %s gets the value appended, so the value is not lost if a translation
// dropped the placeholder.
std::string WithText(const std::string& format, const std::string& value) {
  const size_t at = format.find("%s");
  return at == std::string::npos ? format + value : format.substr(0, at) + value + format.substr(at + 2);
}

// Reading words into a field or a database link (2) and making a Zaredor-Udu (13) leave the type's
// definition alone, so they need neither the edit right nor the check-out.
bool RightsFree(int m) { return m == 2 || m == 13; }

// These modes put something new or changed into a type, so a document without one has its type
// detected first. Modes 8 to 12 and 100 are left out: they act on an object already selected.
bool DetectsType(int m) { return m == 1 || m == 3 || m == 4 || m == 6 || m == 14; }

}  // namespace

// ---- shared steps ----

namespace {

// The words inside the area (millimetres) of the canvas's page; false when the words cannot
// be read.
bool ReadWords(qmk_imagew_canvas& canvas, double left, double top, double right, double bottom, AreaWords& words) {
  // A page without loaded words counts as unreadable, which callers can tell from an area that was
  // read but holds no words.
  if (!canvas.page_words) return false;
  float corners[4] = {0, 0, 0, 0};
  canvas.MMToPixNoZoom(static_cast<float>(left), static_cast<float>(top), corners[0], corners[1]);
  canvas.MMToPixNoZoom(static_cast<float>(right), static_cast<float>(bottom), corners[2], corners[3]);
  // The casts cut the fraction off: a corner at 120.9 pixels becomes 120.
  const int rect[4] = {static_cast<int>(corners[0]), static_cast<int>(corners[1]), static_cast<int>(corners[2]),
                       static_cast<int>(corners[3])};
  std::vector<std::string> texts, boxes, attributes;
  // Only a negative count is a failure. Zero words still return true, so callers have to test
  // words.text themselves.
  if (canvas.page_words->get_words_at_rect_area(rect, texts, boxes, attributes) < 0) return false;
  words = qmk_area_rules::JoinWords(texts, boxes);
  return true;
}

// The union of the words in millimetres: left, top, right, bottom.
void UnionMillimetres(qmk_imagew_canvas& canvas, const AreaWords& words, float out[4]) {
  // The two corners are converted one by one. The zeros are the values left should a conversion
  // write nothing.
  out[0] = out[1] = out[2] = out[3] = 0;
  canvas.PixToMMNoZoom(words.rect.left, words.rect.top, out[0], out[1]);
  canvas.PixToMMNoZoom(words.rect.right, words.rect.bottom, out[2], out[3]);
}

}  // namespace

// Counts from 1 for the activity log: the tree's position 0 gives 1. Without a batch or a shown
// document the answer is 0.
int qmk_indexview_app::DocumentNumber() const {
  return batch && canvas->document ? batch->GetFS().find_item_position(canvas->document) + 1 : 0;
}

// Writes up to two records with the same text, one under the document and one under its type, so
// the activity can be looked up from either. The one whose object is missing is skipped.
void qmk_indexview_app::LogZoneActivity(const std::string& activity, const std::string& description) {
  const std::string& user = app_->user().id();
  if (canvas->document)
    qmv_user::log_user_activity(app_->client(), user, activity, description, 6, canvas->document->get_guid(),
                                "document", 0);
  if (edit_type)
    qmv_user::log_user_activity(app_->client(), user, activity, description, 6, edit_type->GetGuid(), "document_type",
                                0);
}

// Jobs that are not database jobs log nothing here. The batch has to exist, and the event is tied
// to the document on the canvas, not to one passed in.
void qmk_indexview_app::LogEnterprise(const std::string& event, const std::string& description,
                                      const std::string& object_id, const std::string& object_type) {
  if (batch->GetJob()->is_db_job())
    batch->EnterpriseLogEvent(canvas->document, event, description, 0, object_id, object_type);
}

void qmk_indexview_app::RefreshBatchTable() {
  if (!areas_->table_view) return;
  // Rows are refreshed only while the table is visible, which spares the work when it is hidden.
  // The selected document is set in both cases.
  if (areas_->table_box && !areas_->table_box->isHidden()) areas_->table_view->UpdateBatchData(1);
  if (form->document) areas_->table_view->set_selected_fsdoc(form->document);
}

// The page shown again after its definitions or values changed: the form bound anew and the
// canvas's objects drawn from the type as it now is.
void qmk_indexview_app::ShowPageAgain(int log, int keep) {
  // Passing the canvas its own page is deliberate: it loads the same page again with the changed
  // definitions. `log` and `keep` go on to the form as they are.
  canvas->SetPage(canvas->page, batch.get());
  canvas->UpdateObjectsView();
  form->SetPage(canvas->page, log, keep);
}

// Job versions above 1 keep a type's own triggers with the type.
bool qmk_indexview_app::TypeKeepsTriggers() const {
  const C_Varnex_Job& job = *batch->GetJob();
  return job.doctype_version > 1 && job.TriggersKeptWithTypes();
}

// Takes the trigger over and returns a borrowed pointer to it in its new list. The caller must
// copy whatever it needs, such as the name, before the move. In the type's branch the type is
// saved here; in the job's branch the job is only marked edited, and saving it is left to the
// caller.
C_Varnex_Shared_OCR_Trigger* qmk_indexview_app::AddNewTrigger(std::unique_ptr<C_Varnex_Shared_OCR_Trigger> trigger) {
  C_Varnex_Job& job = *batch->GetJob();
  if (TypeKeepsTriggers() && edit_type && trigger->IsTypeOwned()) {
    C_Varnex_Shared_OCR_Trigger* added = edit_type->AddTrigger(std::move(trigger));
    edit_type->SetEdited();
    SaveEditedType();
    return added;
  }
  job.SetEdited(1);
  return job.AddTrigger(std::move(trigger));
}

// The zone's linked triggers found on this document: each one found gives its position on
// the page as the zone's reference; one not found resets it (the last one listed decides).
void qmk_indexview_app::RecordTriggerPositions(C_Varnex_Shared_Type_DataField* zone) {
  C_Varnex_Job& job = *batch->GetJob();
  // The type's actions run first, so that the page's trigger positions are read after them and not
  // before.
  RunTypeActions(canvas->document);
  for (const std::string& name : zone->LinkedTriggerNames()) {
    C_Varnex_Shared_OCR_Trigger* trigger = job.FindTrigger(name, edit_type.get(), nullptr);
    if (!trigger) {
      // The reset also wipes what an earlier name gave: with A found at 12.5, 40 and B no longer
      // defined, the zone ends with 0, 0. Listed the other way round, it ends with A's position.
      zone->SetTriggerReference(0, 0);
      continue;
    }
    if (!canvas->page) continue;
    const std::string tx = canvas->page->get_FieldValue("trigger_tx_" + name);
    const std::string ty = canvas->page->get_FieldValue("trigger_ty_" + name);
    // A trigger that exists but has no position on the shown page is passed over, and the
    // reference stays as it was; only a missing definition resets it.
    if (tx.empty() || ty.empty()) continue;
    trigger->found_x = std::strtof(tx.c_str(), nullptr);
    trigger->found_y = std::strtof(ty.c_str(), nullptr);
    // The position is written back in one fixed form: "12.5" becomes "12.5000" on the page, while
    // the zone's entry for this trigger gets six decimals, "12.500000".
    canvas->page->set_FieldValue("trigger_tx_" + name, Formatted("%.04f", trigger->found_x), 0);
    canvas->page->set_FieldValue("trigger_ty_" + name, Formatted("%.04f", trigger->found_y), 0);
    zone->SetTriggerReference(trigger->found_x, trigger->found_y);
    zone->SetTriggerReferenceOf(name, Formatted("%.06f", trigger->found_x), Formatted("%.06f", trigger->found_y));
    // A shift kept from the previous reference would not fit the one just set.
    zone->ClearTriggerShift();
  }
}

// ---- the right to change definitions ----

// The check-out for this user; a newer definition that it brought shows the page again and
// drops the area. False when nothing may change.
bool qmk_indexview_app::CheckOutForArea() {
  // The right is asked before the check-out, so a user who may not edit never takes the type from
  // others.
  if (!UserCanEditTemplate()) return false;
  // The version is noted beforehand because the check-out can bring a newer definition. Afterwards
  // edit_type is read through the member again, not through a pointer kept from before.
  const int version = edit_type->version;
  if (!CheckOutTypeOrSayWhoHolds()) return false;
  if (edit_type->version != version) {
    ShowPageAgain(1, 0);
    // With version 7 before and 8 after, the area was drawn against outdated zones. The check-out
    // is not given back here, so the user can draw again on the new definition.
    return false;
  }
  if (panels_->type_props) {
    panels_->type_props->RunToConfigure();
    panels_->type_props->Activation();
  }
  return true;
}

// Detects the document's type (then reads its fields) under the progress dialog; false when
// the focused field is a master field of an active master key.
bool qmk_indexview_app::DetectTypeForArea() {
  C_Varnex_Job& job = *batch->GetJob();
  // Without an active master key, or with no field in focus, detection goes ahead.
  if (job.MasterKeyActive() && focus_field && job.IsMasterField(focus_field->GetName())) return false;
  {
    ProgressScope scope(*app_, form.get(), NewProgressDialog("Detectando el tipo de documento"), 100);
    // The job is shared by the whole batch, so the learning setting is changed for this one run
    // only and put back afterwards. An early return added before the restore would leave learning
    // on for later documents.
    const int learn = job.learn_new_types;
    job.learn_new_types = 1;
    job.interactive_processing = 1;
    ProcessDocumentPages(canvas->document, 1, "TYPEDETECT;FIELDREAD");
    job.interactive_processing = 0;
    job.learn_new_types = learn;
    // Loads the detected type into the workspace; without it edit_type would still be empty for
    // the steps that follow.
    CheckDocumentTypeLoaded(canvas->document, false);
  }
  // True means that detection ran, not that it found a type. Code after it still has to cope with
  // an empty edit_type.
  return true;
}

// ---- the area ----

void qmk_indexview_app::Handle_mouse_area_selected(double left, double top, double right, double bottom) {
  CNFLogAv log(kModule, "qmk_indexview_app::Handle_mouse_area_selected", 0);
  check_activity();
  if (!batch || !canvas || !canvas->document) return;
  // The mode is read once, so the branch taken below is the one whose rights were tested, even if
  // detection or the check-out reloads the canvas in between.
  const int m = static_cast<int>(canvas->mouse_mode);
  if (!RightsFree(m)) {
    // Definitions change only with the right to edit the type and its check-out.
    const bool may_edit = mode == 1 || (app_->user().IsEditor() && !settings_->simple_view);
    if (!may_edit) return;
    // Detection runs only when no type is loaded. A trigger (3) drawn on an untyped document goes
    // through detection, then the check-out, then ReadAreaTrigger.
    if (!edit_type && DetectsType(m) && !DetectTypeForArea()) return;
    if (!CheckOutForArea()) return;
  }
  // This has to come before the plain text branch, which has the same mode and would put the words
  // into the form's field.
  if (m == 2 && DbLinksFormShown()) return ReadAreaIntoDbLink(left, top, right, bottom);
  if (m == 1) return ReadAreaZone(left, top, right, bottom);
  if (m == 14 || m == 6 || (m >= 8 && m <= 12)) return ReadAreaAnchor(left, top, right, bottom, m);
  if (m == 3) return ReadAreaTrigger(left, top, right, bottom);
  if (m == 2) return ReadAreaText(left, top, right, bottom);
  if (m == 100 || m == 4) return ReadAreaTable(left, top, right, bottom, m);
  // A mode that matches none of these branches reads nothing.
  if (m == 13) return ReadAreaItag(left, top, right, bottom);
}

// ---- text ----

bool qmk_indexview_app::DbLinksFormShown() const {
  // Existing is not enough: while the panel is hidden, the words belong to the form's field.
  return panels_->dblinks_form && panels_->dblinks_scroll && panels_->dblinks_scroll->isVisible();
}

// With a database link's record shown beside the page, the words go into its focused editor
// (an empty text too); nothing else reads them.
void qmk_indexview_app::ReadAreaIntoDbLink(double left, double top, double right, double bottom) {
  AreaWords words;
  if (ReadWords(*canvas, left, top, right, bottom, words)) panels_->dblinks_form->handle_text_selected(words.text);
}

// An area without words reads nothing, and a reading that found nothing changes no value.
void qmk_indexview_app::ReadAreaText(double left, double top, double right, double bottom) {
  AreaWords words;
  if (ReadWords(*canvas, left, top, right, bottom, words) && !words.text.empty()) {
    // An open table cell takes precedence over the focused field, which then keeps its value.
    if (CellEditorOpen()) {  // the open capture-table cell takes the text
      TextIntoCell(words.text);
      return;
    }
    // The name is copied because canvas and form are reloaded below, and the focus and the log
    // still need the field the words were meant for.
    const std::string name = canvas->target_name;
    varn_user_field_info* field = batch->GetJob()->GetUserField(name);
    if (!field) {
      Tell("Atención", "Seleccione un campo antes de seleccionar texto");
      return;
    }
    varn_item* document = canvas->document;
    // The old value has to be taken before the new one is stored, as the log entry holds both.
    const std::string old_value = document->get_FieldValue(name, "");
    const qmk_area_rules::PixelRect& r = words.rect;
    // cv::Rect wants a width and a height, not the far corner: words from 100, 40 to 180, 60 give
    // Rect(100, 40, 80, 20).
    batch->SetFieldValue_FromOCR(document, name, words.text, canvas->page_number,
                                 cv::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top), nullptr, 1, 1, 0);
    batch->Validate_Item(document, name, 0, 0, 0);
    form->SetPage(canvas->page, 0, 1);
    canvas->SetPage(canvas->page, batch.get());
    form->focus_field(name);
    // Read back after validation instead of reusing the words, so that the log holds what the
    // document really keeps.
    const std::string new_value = document->get_FieldValue(name, "");
    LogEnterprise("UserFieldValueChangedTextSel",
                  "/field:" + name + "/new_value:" + new_value + "/old_value:" + old_value, "", "");
  }
  // Also reached when the area held no words; the table is then only brought up to date.
  RefreshBatchTable();
}

// ---- zones ----

void qmk_indexview_app::ReadAreaZone(double left, double top, double right, double bottom) {
  // Detection may have run without finding a type, and a zone has nowhere to be stored then.
  if (!edit_type) return;
  // A definition without a zone (as focusing a field adds them) gets its first zone as a new
  // one, with the settings of its field's type.
  C_Varnex_Shared_Type_DataField* zone = edit_type->GetField(canvas->target_guid);
  if (zone && zone->has_zone)
    ChangeFieldZone(zone, left, top, right, bottom);
  else
    CreateFieldZone(left, top, right, bottom);
}

// The rectangle as the zone keeps it: mapped to the template on a calibrated page unless the
// zone follows triggers.
void qmk_indexview_app::PlaceZone(C_Varnex_Shared_Type_DataField* zone, double left, double top, double right,
                                  double bottom) {
  float l = static_cast<float>(left), t = static_cast<float>(top);
  float r = static_cast<float>(right), b = static_cast<float>(bottom);
  // Only a zone without linked triggers is mapped; one that follows triggers keeps the coordinates
  // as drawn. The links therefore have to be settled before this is called.
  if (zone->LinkedTriggers().empty() && canvas->calibrated) canvas->docRect_mm_2template(l, t, r, b, &l, &t, &r, &b);
  // Both sets of coordinates get the same values, so no displacement between the zone and its
  // template position survives from before.
  zone->left = zone->template_left = l;
  zone->top = zone->template_top = t;
  zone->right = zone->template_right = r;
  zone->bottom = zone->template_bottom = b;
  zone->has_zone = 1;
}

// A zone that reads nothing where it now lies leaves the field's value as it was: a reading
// that found nothing changes nothing.
void qmk_indexview_app::ReadZoneIntoForm(C_Varnex_Shared_Type_DataField* zone, const std::string& name) {
  varn_item* document = canvas->document;
  // The value has to be saved first, because the reading overwrites it.
  const std::string before = document->get_FieldValue(name, "");
  edit_type->ReadOCRFields(document, name, batch.get());
  // The old value goes back before validation, so that the kept value is the one checked: "125.40"
  // read as nothing is "125.40" again, while a field empty from the start stays empty.
  if (document->get_FieldValue(name, "").empty() && !before.empty()) document->set_FieldValue(name, before);
  batch->Validate_Item(document, name, 0, 0, 0);
  (void)zone;
}

// Expects a loaded type, which ReadAreaZone has tested. The definition is found or added first,
// then given its settings, placed, read and shown, and saved last, so the stored type holds the
// finished zone.
void qmk_indexview_app::CreateFieldZone(double left, double top, double right, double bottom) {
  C_Varnex_Job& job = *batch->GetJob();
  const std::string name = canvas->target_name;
  varn_user_field_info* field = job.GetUserField(name);
  if (!field) return;
  // Refused before CheckFields runs, so the type gets no definition and is not marked edited.
  if (job.MasterKeyActive() && job.IsMasterField(name)) {
    Tell("Atención", WithText("No se pueden crear zona de OCR en campo maestro %s", name));
    return;
  }
  const std::string ocr = canvas->page ? canvas->page->get_FieldValue("OCR") : std::string();
  edit_type->CheckFields(0, ocr, job);
  edit_type->SetEdited();
  // A field without definition is the target "notdefined": its new definition is found by
  // the field's name.
  C_Varnex_Shared_Type_DataField* zone = edit_type->GetField(canvas->target_guid);
  if (!zone) zone = edit_type->GetField(name);
  if (!zone) return;
  ProgressScope scope(*app_, form.get(), NewProgressDialog("Leyendo zona...", 0, "Nueva zona de captura"), 100);
  zone->properties["zone_alpha"] = "128";
  zone->page_rule = qmk_area_rules::ZonePageRule(canvas->page_number, canvas->page_count);
  zone->SetOcrEnabled(0);
  // The job's own engine wins; the client's is used only when the job names none.
  zone->SetOcrEngine(job.ocr_engine.empty() ? app_->client().OcrEngineType() : job.ocr_engine);
  const qmk_area_rules::CaptureSettings capture = qmk_area_rules::CaptureByFieldType(field->GetFieldType());
  // An empty entry means the field's type asks for nothing special, and the zone keeps what it
  // has.
  if (!capture.kind.empty()) zone->SetSearchType(capture.kind);
  if (!capture.charset.empty()) zone->SetCharset(capture.charset);
  zone->SetDisplaySettings(255, 255, 0, 128);
  zone->SetOcrEnabled(1);
  C_Varnex_Shared_Type::C_Varnex_Shared_Type_DataField_LoadDefaultValues(job, zone,
                                                                         std::to_string(field->GetFieldType()));
  // The direct text engine has to be set after the defaults are loaded, so that they cannot
  // replace it on a page whose words come from its own text.
  if (ocr == "varn_ascii2hocr") zone->SetOcrEngine("Varnex PDF Import (DirectText)");
  // The zone has to be in place before it is read; the other way round the reading would use no
  // rectangle or an old one.
  PlaceZone(zone, left, top, right, bottom);
  ReadZoneIntoForm(zone, name);
  ShowPageAgain(1, 0);
  form->focus_field(name);
  edit_type->SetEdited();
  SaveEditedType();
  LogEnterprise("UserOCRZoneCreated", "field:" + name, edit_type->GetGuid(), "document_type");
  RefreshBatchTable();
}

void qmk_indexview_app::ChangeFieldZone(C_Varnex_Shared_Type_DataField* zone, double left, double top, double right,
                                        double bottom) {
  C_Varnex_Job& job = *batch->GetJob();
  const std::string name = canvas->target_name;
  if (!job.GetUserField(name)) {
    Tell("Atención", "Seleccione un campo antes que la zona");
    return;
  }
  if (job.MasterKeyActive() && job.IsMasterField(name)) {
    Tell("Atención", WithText("No se pueden crear zona de OCR en campo maestro %s", name));
    // Here a zone exists already, so besides the message it is switched off and stops reading into
    // the master field. CreateFieldZone has nothing to switch off.
    zone->SetOcrEnabled(0);
    return;
  }
  ProgressScope scope(*app_, form.get(),
                      app_->CreateProgressDialog(qmk_loc(*app_, "Zona de campo modificada"),
                                                 qmk_loc(*app_, "Leyendo zona..."), 0, 0, false),
                      100);
  zone->page_rule = qmk_area_rules::ZonePageRule(canvas->page_number, canvas->page_count);
  zone->SetOcrEnabled(1);
  edit_type->SetEdited();
  if (!zone->LinkedTriggers().empty()) {
    // The references are taken from the page the area was drawn on, before the rectangle is
    // replaced, so both describe the same page.
    RecordTriggerPositions(zone);
    canvas->document->set_FieldValue("sys_processed", "", 0);
  }
  PlaceZone(zone, left, top, right, bottom);
  edit_type->SetEdited();
  // Saved before the reading, so the new place is kept whatever the reading finds.
  SaveEditedType();
  ReadZoneIntoForm(zone, name);
  canvas->SetPage(canvas->page, batch.get());
  canvas->UpdateObjectsView();
  form->SetPage(canvas->page, 0, 1);
  LogEnterprise("UserOCRZoneChanged", "field:" + name, edit_type->GetGuid(), "document_type");
  form->focus_field(name);
  RefreshBatchTable();
}

// ---- triggers ----

void qmk_indexview_app::ReadAreaTrigger(double left, double top, double right, double bottom) {
  C_Varnex_Job& job = *batch->GetJob();
  varn_item* document = canvas->document;
  const std::array<float, 4> rect = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                                     static_cast<float>(bottom)};
  // A selected trigger is moved to the new area and keeps its name and action; only when the
  // selection names no trigger is a new one made further down.
  if (C_Varnex_Shared_OCR_Trigger* trigger = job.FindTrigger(canvas->selected_guid, edit_type.get(), nullptr)) {
    trigger->trigger_zone = rect;
    // The old rule goes into the decision here, while a new trigger gets its rule from the page
    // alone.
    trigger->trigger_showonpage =
        qmk_area_rules::KeptPageRule(trigger->trigger_showonpage, canvas->page_number, canvas->page_count);
    trigger->SetOrigin(0);
    if (edit_type) {
      edit_type->SetEdited();
      SaveEditedType();
    }
    // The trigger may be held by the type or by the job, so both are marked and saved.
    job.SetEdited(1);
    job.Save(0);
    RunTypeActions(document);
    batch->Validate_Item(document, "", 0, 0, 0);
    CheckDocumentTypeLoaded(document, false);
    form->SetPage(canvas->page, 1, 0);
    canvas->UpdateView();
    canvas->SetZoneToolTarget(trigger->trigger_id, trigger->trigger_name, "");
    canvas->UpdateObjectsView();
    return;
  }
  // A new trigger starts on any page (99999): it takes the rule of the page it was drawn on.
  auto trigger = std::make_unique<C_Varnex_Shared_OCR_Trigger>(&job);
  trigger->trigger_zone = rect;
  trigger->trigger_showonpage = qmk_area_rules::ZonePageRule(canvas->page_number, canvas->page_count);
  if (edit_type) {
    // Ownership has to be settled before AddNewTrigger, which asks for it when choosing between
    // the type's list and the job's.
    trigger->trigger_doctype_owned = 1;
    trigger->trigger_doctype_guid = edit_type->GetGuid();
  }
  // Counts the list the trigger is about to join, by the same test as AddNewTrigger, so the number
  // in its name follows that list. CheckTriggerName has the last word on the name.
  const size_t listed = TypeKeepsTriggers() && edit_type ? edit_type->triggers.size() : job.triggers.size();
  const std::string name = job.CheckTriggerName(
      qmk_area_rules::NewTriggerName(qmk_loc(*app_, "OCR Trigger %d"), listed), edit_type.get(), nullptr);
  trigger->trigger_name = name;
  trigger->trigger_action = "createfieldposlink";
  trigger->SetOrigin(0);
  C_Varnex_Shared_OCR_Trigger* added = AddNewTrigger(std::move(trigger));
  RunTypeActions(document);
  batch->Validate_Item(document, "", 0, 0, 0);
  job.SetEdited(1);
  job.Save(0);
  CheckDocumentTypeLoaded(document, false);
  form->SetPage(canvas->page, 1, 0);
  // The handler joined in ConnectCanvasSignals runs before this returns. `added` must not be used
  // afterwards, hence the search by name; a trigger renamed meanwhile is not found and gets
  // neither the tool target nor the log entry.
  canvas->OnTriggerProperties.emit(added);
  // The dialog may have renamed or deleted it.
  if (C_Varnex_Shared_OCR_Trigger* made = job.FindTrigger(name, edit_type.get(), nullptr)) {
    canvas->SetZoneToolTarget(made->trigger_id, made->trigger_name, "");
    LogZoneActivity("ZoneAnchorCreated", "/docnum:" + std::to_string(DocumentNumber()) + "/trigger:" + name);
  }
  canvas->UpdateObjectsView();
}

// ---- anchors, triggers for tables and new types (the anchor-trigger dialog) ----

void qmk_indexview_app::ReadAreaAnchor(double left, double top, double right, double bottom, int area_mode) {
  // One path serves three uses: mode 14 makes a new type, 8 to 12 add a trigger to the selected
  // table, and 6 anchors a field's zone. They share the words and the dialog, and differ in the
  // title, the follow-up and the mode left behind.
  const bool new_type = area_mode == 14;
  const bool table = area_mode >= 8 && area_mode <= 12;
  C_Varnex_Job& job = *batch->GetJob();
  // Copied because the dialog and the reloads can change the selection, and the link to the table
  // needs the one from before.
  const std::string selected = canvas->selected_guid;
  qmk_anchor_trigger_context context;
  varn_user_field_info* field = nullptr;
  if (area_mode == 6) {
    C_Varnex_Shared_Type_DataField* zone = edit_type ? edit_type->GetField(canvas->target_guid) : nullptr;
    field = zone ? job.GetUserField(zone->datafield) : nullptr;
    // Leaving here guarantees a field for mode 6, on which the title and the log below rely when
    // they use it untested.
    if (!field) return;
    context.field = field->GetName();
  }
  AreaWords words;
  // A new type needs a loaded one to refine, and a table trigger needs a selected table. When
  // anything is lacking no dialog opens, but the end of the method still resets the mouse mode.
  const bool read = canvas->page_words && (new_type ? edit_type != nullptr : true) && (!table || !selected.empty()) &&
                    ReadWords(*canvas, left, top, right, bottom, words) && !words.text.empty();
  bool accepted = false;
  if (read) {
    // The anchor gets the bounds of the words found, not the area as drawn, so a loosely drawn
    // area still gives a tight one.
    UnionMillimetres(*canvas, words, context.rect);
    context.title = new_type ? WithText(qmk_loc(*app_, "Crear un nuevo tipo cuando exista el texto: %s"), words.text)
                    : table  ? qmk_loc(*app_, "Añadir trigger a tabla")
                             : WithText(qmk_loc(*app_, "Añadir anclaje al campo: %s"), field->GetName());
    context.page_number = canvas->page_number;
    context.page_count = canvas->page_count;
    context.type = edit_type.get();
    context.batch = batch.get();
    context.document = canvas->document;
    context.text = words.text;
    context.workspace = this;
    context.refine_type = new_type ? edit_type.get() : nullptr;
    context.create_type = new_type ? 1 : 0;
    // Paired with the RestoreTarget at the end, which for a table runs under the same condition.
    if (table) canvas->SaveTarget();
    accepted = qmk_show_anchor_trigger(context) != 0;
  }
  if (accepted) {
    // The dialog may have given the document another type, so it is loaded before edit_type is
    // used again.
    CheckDocumentTypeLoaded(canvas->document, false);
    if (table) {
      job.SetEdited(1);
      job.Save(0);
      // Joins the trigger the dialog made to the table selected before it opened. The job is saved
      // first, so the trigger is stored by the time it is linked.
      handle_OnGridLinkToTrigger(selected, context.created_id, area_mode);
      canvas->UpdateObjectsView();
      form->SetPage(canvas->page, 1, 0);
    } else {
      canvas->SetPage(canvas->page, batch.get());
      form->SetPage(canvas->page, 1, 0);
      if (form->current_field) {
        form->focus_field(form->current_field->GetName());
        LogEnterprise("UserOCRAddZoneAnchor", "field:" + form->current_field->GetName(),
                      edit_type ? edit_type->GetGuid() : std::string(), "document_type");
      }
      if (area_mode == 6)
        LogZoneActivity("ZoneAnchorCreated", "/docnum:" + std::to_string(DocumentNumber()) +
                                                 "/field:" + field->GetName() + "/trigger:" + context.created_name);
    }
    UpdateStatusText();
  }
  if (new_type) {
    // This part also runs after a cancelled dialog, so the canvas does not stay in a mode meant
    // for one area: a new type returns to the mode before it, a table to 4 and a field anchor to
    // 1.
    canvas->mouse_mode = canvas->mode_before_refine;
    canvas->RestoreTarget();
    canvas->UpdateObjectsView();
  } else if (table) {
    canvas->SetCursorMode(4);
    if (read) canvas->RestoreTarget();
  } else {
    canvas->UpdateObjectsView();
    canvas->SetCursorMode(1);
  }
}

// ---- capture tables ----

void qmk_indexview_app::ReadAreaTable(double left, double top, double right, double bottom, int area_mode) {
  if (!edit_type) return;
  // Only a new table may fall back on the default module; moving one (100) needs the module that
  // is active already.
  if (area_mode == 4 && !canvas->active_module) canvas->ActivateDefaultLinkedModule();
  C_LinkedModule* module = canvas->active_module;
  if (!module) return;
  varn_linkmodule_action action;
  action.object_id = canvas->selected_guid;
  action.page = canvas->page_number;
  action.code = area_mode == 100 ? "xgrid_move" : "xgrid_create";
  action.x_mm = static_cast<float>(left);
  action.y_mm = static_cast<float>(top);
  // The action wants a size, not a far corner: left 20 and right 95 give a width of 75.
  action.width_mm = static_cast<float>(right - left);
  action.height_mm = static_cast<float>(bottom - top);
  // When the module refuses, mouse mode and selection stay as they were and the user can draw
  // again.
  if (!qmk_imagew_canvas::SendAction(module, action)) return;
  canvas->SetCursorMode(4);
  // A moved table keeps its id, while that of a new one is known only from the module's reply,
  // which SendAction leaves in `action`.
  canvas->ActivateObjectGuid(area_mode == 100 ? action.object_id : action.reply);
  // Set again after the activation, so that the module that carried out the action is the active
  // one whatever was activated.
  canvas->active_module = module;
  canvas->UpdateObjectsView();
}

// ---- Zaredor-Udu ----

void qmk_indexview_app::ReadAreaItag(double left, double top, double right, double bottom) {
  varn_user_field_info* field = batch->GetJob()->GetUserField(canvas->target_name);
  if (!field || !canvas->page_words) return;
  AreaWords words;
  // Only words that cannot be read bring up the message; an area read without finding any ends
  // silently.
  if (!ReadWords(*canvas, left, top, right, bottom, words)) {
    Tell("Atención", "No se ha seleccionado texto.");
  } else if (!words.text.empty()) {
    const std::string title = "Zaredor-Udu (" + field->GetDisplayName() + ")";
    // The document is cleared and processed again only when the dialog reports a new tag; a
    // cancelled one leaves the field's value alone.
    if (qmk_show_itag_dialog(title, this, field, words.text)) ResetZaredoruduField(field);
  }
  canvas->UpdateObjectsView();
}
