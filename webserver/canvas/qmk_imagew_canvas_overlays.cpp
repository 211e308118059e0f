// The canvas's overlay objects (capture zones, triggers, capture tables of linked modules),
// the highlight, the zoom calls and the conversions between millimetres and image pixels.

#include "qmk_canvas_rules.h"
#include "qmk_imagew_canvas.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/C_LinkedModule.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/ocr/pat_res_candidate_list.h>
#include <core/xls/varn_linkmodule_action.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kMmPerInch = 25.4;

// The record's rows and columns as the engine takes them.
nlohmann::json TableRows(const varn_linkmodule_draw_item& table) {
  // Starting from an explicit array makes a table without rows go out as [] and not as null. Each
  // row is a positional triple, so its order must match what the engine reads.
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& row : table.rows) rows.push_back({row.top, row.bottom, row.filled});
  return rows;
}

nlohmann::json TableColumns(const varn_linkmodule_draw_item& table) {
  nlohmann::json columns = nlohmann::json::array();
  // A column is also positional. Only the id and title are escaped, being free text; the other
  // values go out as they are.
  for (const auto& column : table.columns)
    columns.push_back(
        {EscapeForJs(column.id), column.right, EscapeForJs(column.title), column.split, column.split_direction});
  return columns;
}

}  // namespace

// ---- millimetres and pixels ----

bool qmk_imagew_canvas::MMToPixNoZoom(double x_mm, double y_mm, int& x_px, int& y_px) const {
  // A zero resolution would map every point to pixel 0, so it counts as failure and leaves the
  // outputs untouched.
  if (!page_image || x_resolution == 0 || y_resolution == 0) return false;
  // The cast cuts off the fraction: 100 mm at 300 dots per inch is 1181.1 and gives 1181.
  x_px = static_cast<int>(x_resolution * x_mm / kMmPerInch);
  y_px = static_cast<int>(y_resolution * y_mm / kMmPerInch);
  return true;
}

bool qmk_imagew_canvas::PixToMMNoZoom(int x_px, int y_px, double& x_mm, double& y_mm) const {
  float x = 0, y = 0;
  // Goes through the float overload, so the doubles returned have no more than float precision.
  if (!PixToMMNoZoom(x_px, y_px, x, y)) return false;
  x_mm = x;
  y_mm = y;
  return true;
}

// The type of the output arguments picks the overload: int outputs use the plain formula above,
// float outputs go through CalibrationMMToPix. Changing a caller's variable type thus changes the
// calculation too.
bool qmk_imagew_canvas::MMToPixNoZoom(float x_mm, float y_mm, float& x_px, float& y_px) const {
  return page_image && CalibrationMMToPix(x_mm, y_mm, x_resolution, y_resolution, x_px, y_px);
}

bool qmk_imagew_canvas::PixToMMNoZoom(int x_px, int y_px, float& x_mm, float& y_mm) const {
  return page_image && CalibrationPixToMM(x_px, y_px, x_resolution, y_resolution, x_mm, y_mm);
}

void qmk_imagew_canvas::templateRect_mm_2docRect_mm(float left, float top, float right, float bottom, float* out_left,
                                                    float* out_top, float* out_right, float* out_bottom) const {
  float in[4] = {left, top, right, bottom};
  // Preset with the input, so on a page that is not calibrated the caller gets its own rectangle
  // back. The four output pointers are written in every case.
  float out[4] = {left, top, right, bottom};
  if (page_image && calibrated) MapTemplateRectToDocument(calibration, x_resolution, y_resolution, in, out);
  *out_left = out[0], *out_top = out[1], *out_right = out[2], *out_bottom = out[3];
}

void qmk_imagew_canvas::docRect_mm_2template(float left, float top, float right, float bottom, float* out_left,
                                             float* out_top, float* out_right, float* out_bottom) const {
  const float in[4] = {left, top, right, bottom};
  float out[4];
  // Unlike the opposite direction, a failure writes nothing here, so callers must initialise their
  // four outputs beforehand.
  if (!page_image || !MapDocumentRectToTemplate(calibration, x_resolution, y_resolution, in, out)) return;
  *out_left = out[0], *out_top = out[1], *out_right = out[2], *out_bottom = out[3];
}

// ---- objects ----

void qmk_imagew_canvas::CleanObjectsView() {
  // Resets the stored highlight and sends the empty one to the browser as well. The lookup maps
  // are not touched here; the methods that refill them clear them.
  HighLightRectPx(-1, "", true, 0, 0, 0, 0);
  Call("cvClearObjects");
}

void qmk_imagew_canvas::HighLightRectPx(int cursorpos, const std::string& text, bool send, int left, int top, int right,
                                        int bottom) {
  // Stored even when send is false, so the members hold the latest highlight whether or not the
  // browser has been told.
  highlight_rect[0] = left, highlight_rect[1] = top, highlight_rect[2] = right, highlight_rect[3] = bottom;
  highlight_text = text;
  highlight_cursorpos = cursorpos;
  if (send) Call("cvHighLightRectPx", {EscapeForJs(text), left, top, right, bottom, cursorpos});
}

void qmk_imagew_canvas::SetDocumentType(C_Varnex_Shared_Type* type) {
  // Types are compared by address. A change empties the view but draws nothing new; the objects of
  // the new type appear with the next UpdateObjectsView.
  if (type != doc_type) CleanObjectsView();
  doc_type = type;
}

// Rebuilds the overlay from nothing. Triggers come before zones because LinkTook, called for each
// zone drawn, looks the linked triggers up in triggers_by_id, which AddTriggersOf has just
// refilled.
void qmk_imagew_canvas::UpdateObjectsView() {
  CleanObjectsView();
  // AddTriggersOf uses batch without testing it and relies on this check.
  if (!page_image || !batch) return;
  const std::string type_id = document ? document->get_FieldValue("shared_type_id") : std::string();
  const std::string page_type_id = page ? page->get_FieldValue("shared_type_page") : std::string();
  AddTriggersOf(type_id, page_type_id);
  fields_by_id.clear();
  if (doc_type) {
    for (const auto& field : doc_type->fields) {
      // Every field enters the map, also one without a zone or not shown on this page; only the
      // drawing is filtered. The pointers belong to doc_type.
      fields_by_id[field->guid] = field.get();
      if (field->has_zone && field->ShowOnPage(page_number, page_count)) AddDataZoneObject(field.get(), 0);
    }
  }
  AddLinkedModuleTables();
  UpdateView();
}

void qmk_imagew_canvas::AddTriggersOf(const std::string& type_id, const std::string& page_type_id) {
  triggers_by_id.clear();
  C_Varnex_Job* job = batch->GetJob();
  if (!job) return;
  int owned = 0;
  for (C_Varnex_Shared_OCR_Trigger* trigger : job->GetTriggersVector(doc_type, nullptr, owned)) {
    // Loaded before the drawing below, since AddTriggerObject sends the number of candidates.
    load_pat_res_candidate_vector(trigger->linked_field, document, trigger->pat_res_candidates);
    // Also stored for triggers that are not drawn, so that LinkTook can find a linked trigger by
    // name whatever its owner.
    triggers_by_id[trigger->trigger_id] = trigger;
    // A trigger is left out only if a type owns it and that type is neither the document's nor the
    // page's. With owner 7, document type 5 and page type 7 it is drawn.
    const bool other_type = trigger->IsTypeOwned() && !varn_compare_ids(trigger->OwnerType(), type_id) &&
                            !varn_compare_ids(trigger->OwnerType(), page_type_id);
    if (!other_type) AddTriggerObject(trigger);
  }
}

void qmk_imagew_canvas::AddTriggerObject(C_Varnex_Shared_OCR_Trigger* trigger) {
  if (!trigger) return;
  int x = 0, y = 0, right = 0, bottom = 0;
  // trigger_zone holds left, top, right and bottom in millimetres; the engine receives the last
  // two as width and height. The conversion fails without a page image, and then nothing is drawn
  // or refreshed.
  if (!MMToPixNoZoom(trigger->trigger_zone[0], trigger->trigger_zone[1], x, y) ||
      !MMToPixNoZoom(trigger->trigger_zone[2], trigger->trigger_zone[3], right, bottom))
    return;
  std::string auto_corrected = "0";
  const std::string& name = trigger->trigger_name;
  if (page) {
    // Results are stored on the page under keys ending in the trigger's name, so a renamed trigger
    // no longer finds its earlier ones. Without a page the trigger keeps the values it already
    // holds.
    trigger->state = page->get_FieldValue("trigger_stat_" + name) == "1" ? 1 : 0;
    trigger->condition = page->get_FieldValue("trigger_condition_" + name);
    trigger->found_rect = page->get_FieldValue("trigger_rect_" + name);
    trigger->pat_data_rect = page->get_FieldValue("pat_dt_rect_" + name);
    if (document) {
      const std::string found_page = document->get_FieldValue("trigger_page_" + name);
      // An empty value keeps the previous found_page; text that does not start with a number gives
      // 0.
      if (!found_page.empty()) trigger->found_page = std::atoi(found_page.c_str());
      auto_corrected = EscapeForJs(document->get_FieldValue("trigger_amount_autocorrect_" + name, "0"));
    }
  }
  const bool pattern = trigger->IsPattern();
  // Tested only after the refresh above, because the decision depends on found_page.
  if (!TriggerShowsOnPage(pattern, trigger->found_page, trigger->PageRule(), page_number, page_count)) return;
  const std::string action = trigger->Action();
  const std::array<int, 4> found = WidenedRect(trigger->found_rect);
  const std::array<int, 4> data = WidenedRect(trigger->pat_data_rect);
  const C_Varnex_Shared_Type_DataField* linked = doc_type ? doc_type->GetField(trigger->linked_field) : nullptr;
  // True only for a pattern trigger whose linked field exists in the current type and has a zone.
  const bool has_zone = pattern && linked && linked->has_zone;
  const bool master = batch && batch->GetJob() && batch->GetJob()->IsMasterField(trigger->linked_field);
  // The engine reads these arguments by position, so an insertion or swap shifts the meaning of
  // those that follow. The state goes out as 1 for a trigger that was found and also for any
  // "hrefline" action.
  Call("AddTriggerObject", {trigger->trigger_id,
                            EscapeForJs(name),
                            "",
                            x,
                            y,
                            right - x,
                            bottom - y,
                            trigger->state == 1 || action == "hrefline" ? 1 : 0,
                            EscapeForJs(action),
                            EscapeForJs(trigger->condition),
                            found[0],
                            found[1],
                            found[2],
                            found[3],
                            pattern ? 1 : 0,
                            data[0],
                            data[1],
                            data[2],
                            data[3],
                            has_zone ? "1" : "0",
                            static_cast<int>(trigger->pat_res_candidates.size()),
                            master ? 1 : 0,
                            doc_type ? 1 : 0,
                            trigger->PageRule(),
                            auto_corrected});
}

// Gives the zone in pixels, mapped from its template position if possible and otherwise taken from
// its own position. The outputs may be used only after true.
bool qmk_imagew_canvas::ZonePixels(const C_Varnex_Shared_Type_DataField& field, int& x, int& y, int& width,
                                   int& height) const {
  int left = 0, top = 0, right = 0, bottom = 0;
  if (calibrated && field.LinkedTriggers().empty() &&
      MMToPixNoZoom(field.template_left, field.template_top, left, top) &&
      MMToPixNoZoom(field.template_right, field.template_bottom, right, bottom) &&
      MapTemplateZonePixels(calibration, left, top, right, bottom, x, y, width, height))
    return true;
  // Uncalibrated, linked to triggers, or mapped to no finite place: the zone's own position.
  if (!MMToPixNoZoom(field.left, field.top, left, top) || !MMToPixNoZoom(field.right, field.bottom, right, bottom))
    return false;
  // The size is the difference of two truncated corners: 10 mm to 60 mm at 300 dots per inch gives
  // 118 and 708, so a width of 590.
  x = left, y = top, width = right - left, height = bottom - top;
  return true;
}

// Answers "1" if the field has no linked triggers, or if at least one of them is marked as found
// on the current page. With triggers A and B linked, A at "0" and B at "1", the answer is "1".
// With links but no page it is "0".
std::string qmk_imagew_canvas::LinkTook(const C_Varnex_Shared_Type_DataField& field) const {
  const std::vector<std::string> names = field.LinkedTriggerNames();
  if (names.empty() || !batch) return "1";
  for (const auto& [guid, trigger] : triggers_by_id)
    if (std::find(names.begin(), names.end(), trigger->trigger_name) != names.end() && page &&
        page->get_FieldValue("trigger_stat_" + trigger->trigger_name) == "1")
      return "1";
  return "0";
}

void qmk_imagew_canvas::AddDataZoneObject(C_Varnex_Shared_Type_DataField* field, int update) {
  if (!field) return;
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  // While the master key is active, master fields get no zone, neither added nor updated.
  if (job && job->MasterKeyActive() && job->IsMasterField(field->datafield)) return;
  int x = 0, y = 0, width = 0, height = 0;
  if (!ZonePixels(*field, x, y, width, height)) return;
  // Both engine functions take the same arguments; a non-zero update changes an existing zone and
  // zero adds one.
  Call(update ? "UpdateDataZoneObject" : "AddDataZoneObject",
       {field->guid, EscapeForJs(field->datafield), "", x, y, width, height, EscapeForJs(field->LinkedTriggers()),
        LinkTook(*field)});
}

// Each registered module that paints draws its tables: the view goes to the bridge, then the
// module answers "xgrid_webdraw" with its records.
void qmk_imagew_canvas::AddLinkedModuleTables() {
  // Cleared before the early return, so no table stays assigned to a module when there is no type
  // or bridge.
  grid_owner_by_id.clear();
  if (!doc_type || !viewer_bridge) return;
  for (const auto& module : linked_modules) {
    // The paint callback only marks a module that draws; it is not called here. The tables come
    // through the message callback.
    if (!module->paint_callback || !module->message_callback) continue;
    // Must precede the action, as the module draws from this view. The words are passed as a bare
    // address, which is valid only as long as page_words keeps the object.
    viewer_bridge->updateinfo(1.0f, static_cast<float>(x_resolution), static_cast<float>(y_resolution), 0, 0,
                              show_labels, 1, active_module ? active_module->name : std::string(),
                              reinterpret_cast<std::intptr_t>(page_words.get()));
    varn_linkmodule_action action;
    action.code = "xgrid_webdraw";
    action.argument1 = std::to_string(page_number);
    action.argument2 = std::to_string(page_count);
    // A module that fails or declines is skipped and the others still draw.
    if (!SendAction(module.get(), action)) continue;
    cursor_text += ": " + action.reply;
    for (const varn_linkmodule_draw_item& table : action.draw_items) {
      // Remembers which module owns the table. If two modules report the same id, the later one
      // wins.
      grid_owner_by_id[table.id] = module.get();
      Call("AddDataGridObject",
           {EscapeForJs(table.id), EscapeForJs(table.title), table.x, table.y, table.width, table.height,
            TableRows(table), table.header_height, TableColumns(table), table.upper_link, table.upper_x, table.upper_y,
            table.left_link, table.left_x, table.left_y, table.lower_link, table.lower_x, table.lower_y});
    }
  }
}

void qmk_imagew_canvas::ActivateDefaultLinkedModule() {
  // The front entry is the module registered first, since LinkModule appends. An active module is
  // never replaced here.
  if (!active_module && !linked_modules.empty()) active_module = linked_modules.front().get();
}

// ---- zoom ----

void qmk_imagew_canvas::ZoomSector(const std::string& sector) { Call("cvZoomSector", {EscapeForJs(sector)}); }

// Like the sector and width requests, this goes out regardless of auto_zoom and page_image, which
// ZoomAreaPx does test.
void qmk_imagew_canvas::ZoomAll() { Call("cvZoomAll"); }

void qmk_imagew_canvas::ZoomWidth() { Call("cvZoomWidth"); }
