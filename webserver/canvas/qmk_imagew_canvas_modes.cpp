// The canvas's mouse modes with their cursor images and captions, the tool target with its
// saved copy, the zoom requests, and the edit, viewer and scroll settings of the view.

#include "qmk_imagew_canvas.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/client/C_LinkedModule.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webui/WApplication.h>
#include <webui/WCssDecorationStyle.h>

#include <map>

namespace {

// A mode's cursor image, its caption (the translation key) and whether the caption is
// followed by ":" and the target's caption.
struct ModeCursor {
  const char* image;
  const char* caption;
  bool with_target;
};

// Built once, on the first call, and shared by every session of the process afterwards; being
// const, it can be read without a lock. A mode with no row is no error: UpdateCurrentCursor then
// leaves the image empty and the caption as it was.
const std::map<int, ModeCursor>& ModeCursors() {
  static const std::map<int, ModeCursor> kModes = {
      {2, {"qmv/icons/cursor_textsel.cur", "Seleccionar texto", true}},
      {6,
       {"qmv/icons_o/24x24/anchor.png", "Seleccione texto para el nuevo anclaje o seleccione un anclaje existente.",
        false}},
      {8, {"qmv/icons/cursor_textsel.cur", "Seleccione texto o click en palabra/trigger", false}},
      {9, {"qmv/icons/cursor_textsel.cur", "Seleccione texto o click en palabra/trigger", false}},
      {10, {"qmv/icons/cursor_textsel.cur", "Seleccione texto o click en palabra/trigger", false}},
      {11, {"qmv/icons/cursor_textsel.cur", "Seleccione texto o click en palabra/trigger", false}},
      {12, {"qmv/icons/cursor_textsel.cur", "Seleccione texto o click en palabra/trigger", false}},
      {13, {"qmv/icons/cursor_itag.cur", "Seleccionar texto I-Tag", true}},
      {14,
       {"qmv/icons_o/24x24/document_center.png", "Seleccione texto que debe aparecer para crear el nuevo tipo.",
        false}},
      {100, {"qmv/icons/cursor1.cur", "Seleccione nueva area para la tabla", false}},
      {101, {"qmv/icons_o/24x24/arrow_barrier.png", "Click en nueva posición cabecera", false}},
      {102, {"qmv/icons_o/24x24/arrow_barrier.png", "Click para fijar posición inferior de la tabla", false}},
      {103, {"qmv/icons_o/24x24/arrow_barrier_left.png", "Click para fijar posición de la columna", false}},
      {104, {"qmv/icons_o/24x24/arrow_barrier.png", "Click para mover inicio tabla", false}},
      {105, {"qmv/icons_o/24x24/arrow_barrier_left.png", "Click para mover margen izquierdo", false}},
      {106, {"qmv/icons_o/24x24/arrow_barrier_left.png", "Click para mover margen derecho", false}},
      {107, {"qmv/icons/cursor_h.cur", "Arrastrar para mover la imagen.", false}},
  };
  return kModes;
}

// These three modes have no fixed row because their captions depend on the target or on the active
// module, so UpdateCurrentCursor builds them itself.
constexpr const char* kZoneCursor = "qmv/icons/cur00001.cur";
constexpr const char* kTriggerCursor = "qmv/icons/cursor_triggersel.cur";
constexpr const char* kTableCursor = "qmv/icons/cursor1.cur";

}  // namespace

// The session's translation of a fixed text (the text itself outside a session).
std::string CanvasText(const std::string& text) {
  // The cast yields null both when no application is current and when the current one is of
  // another class, so a single test covers the two cases.
  auto* session = dynamic_cast<qmk_app*>(webui::WApplication::instance());
  return session ? qmk_loc(*session, text) : text;
}

// Prepares the module and target state for the new mode, then stores the mode and refreshes the
// cursor. The clearing has to come first, because UpdateCurrentCursor builds the caption from
// target_caption, selected_guid and active_module. The zone, text and I-Tag modes drop the module
// but keep the target, whose caption they show; modes without a case change neither.
void qmk_imagew_canvas::SetCursorMode(int mode) {
  switch (mode) {
    case mode_zone:
    case mode_text:
    case mode_itag:
      active_module = nullptr;
      break;
    case mode_trigger:
      active_module = nullptr;
      // With the selection and caption empty, the refresh below offers a new trigger; "Mover
      // trigger" needs both to be set again. target_guid is left as it is.
      selected_guid.clear();
      target_name.clear();
      target_caption.clear();
      break;
    case mode_table:
      // Keeps a module that is already active and otherwise takes the first one registered. With
      // none registered active_module stays null, and the table branch of UpdateCurrentCursor sets
      // neither image nor caption.
      ActivateDefaultLinkedModule();
      selected_guid.clear();
      target_name.clear();
      target_caption.clear();
      break;
    default:
      break;
  }
  mouse_mode = static_cast<mouseMode>(mode);
  UpdateCurrentCursor("");
}

// An empty image means that the mode decides both image and caption. A given image replaces only
// the picture and leaves cursor_text as it stands.
void qmk_imagew_canvas::UpdateCurrentCursor(const std::string& image) {
  // Copied before the branches overwrite cursor_text, so that the early return below can tell
  // whether this call changed the caption.
  const std::string previous_caption = cursor_text;
  std::string cursor = image;
  const auto target = [this](const std::string& text) { return CanvasText(text) + ":" + target_caption; };
  if (cursor.empty()) {
    // Used only in the last branch: zone, trigger and table mode are tested first and would win
    // over a row with the same number.
    const auto row = ModeCursors().find(mouse_mode);
    if (mouse_mode == mode_zone) {
      cursor = kZoneCursor;
      // The guid "notdefined" stands for a zone that does not exist yet. With target_caption
      // "Total" and no translation the text becomes "Crear zona de captura:Total"; with any other
      // guid it starts with "Mover zona de captura".
      cursor_text = target(target_guid == "notdefined" ? "Crear zona de captura" : "Mover zona de captura");
      SetJavaScriptCursorActive(1);
    } else if (mouse_mode == mode_trigger) {
      cursor = kTriggerCursor;
      cursor_text = !selected_guid.empty() && !target_caption.empty() ? target("Mover trigger")
                                                                      : CanvasText("Crear nuevo trigger:");
      SetJavaScriptCursorActive(1);
    } else if (mouse_mode == mode_table) {
      if (active_module) {
        cursor = kTableCursor;
        cursor_text = CanvasText("Crear tabla captura");
        SetJavaScriptCursorActive(1);
        varn_linkmodule_action action;
        action.code = "xgrid_getalias";
        // The module adds the table's alias: a reply of "Lines" gives "Crear tabla captura:
        // Lines". If the action fails, the plain caption stays.
        if (SendAction(active_module, action)) cursor_text += ": " + action.reply;
      }
    } else if (row != ModeCursors().end()) {
      cursor = row->second.image;
      cursor_text = row->second.with_target ? target(row->second.caption) : CanvasText(row->second.caption);
      // Pan mode is the one that switches the browser-side cursor off. This runs before the early
      // return below, so the switch follows the mode even when image and caption do not change.
      SetJavaScriptCursorActive(mouse_mode == mode_pan ? 0 : 1);
    }
  }
  // Nothing is sent or signalled if image and caption both stay the same. Going from mode 8 to
  // mode 9, which share both, therefore emits no OnCursorChanged.
  if (decorationStyle().cursorImage() == cursor && cursor_text == previous_caption) return;
  // Compared with the text last sent, not with previous_caption, because cursor_text is also
  // extended outside this method, in AddLinkedModuleTables.
  if (sent_cursor_text != cursor_text) {
    sent_cursor_text = cursor_text;
    Call("cvSetMouseCursorText", {EscapeForJs(cursor_text)});
  }
  decorationStyle().setCursor(cursor, webui::Cursor::Cross);
  OnCursorChanged.emit(mouse_mode);
}

void qmk_imagew_canvas::SetJavaScriptCursorActive(int active) {
  // js_cursor_active mirrors the browser's state, so a repeated value costs no call. Code that
  // switches the browser cursor some other way would leave the two out of step.
  if (active != js_cursor_active) Call("setMouseCursorActive", {active != 0});
  js_cursor_active = active;
}

// ---- tool target ----

void qmk_imagew_canvas::SetZoneToolTarget(const std::string& guid, const std::string& name,
                                          const std::string& caption) {
  ActivateObjectGuid(guid);
  target_guid = guid;
  target_name = name;
  // An empty caption falls back to the name, so the cursor text has something to show after the
  // colon.
  target_caption = caption.empty() ? name : caption;
  Call("cvSelectItem", {target_guid, false});
  UpdateCurrentCursor("");
}

// There is one saved copy: a second save before RestoreTarget overwrites the first. The module is
// kept as a plain pointer and must still be in linked_modules when it is restored.
void qmk_imagew_canvas::SaveTarget() {
  saved_selected_guid = selected_guid;
  saved_active_module = active_module;
  saved_target_guid = target_guid;
  saved_target_name = target_name;
  saved_target_caption = target_caption;
}

void qmk_imagew_canvas::RestoreTarget() {
  SetZoneToolTarget(saved_target_guid, saved_target_name, saved_target_caption);
  // Set after SetZoneToolTarget so that the saved module and selection win over whatever
  // ActivateObjectGuid selects for the target.
  active_module = saved_active_module;
  selected_guid = saved_selected_guid;
}

// ---- zoom requests and view settings ----

void qmk_imagew_canvas::ZoomAreaPx(int left, int top, int right, int bottom) {
  // Without a page image, or with automatic zoom off, the request is dropped, not queued for
  // later.
  if (page_image && auto_zoom) Call("cvZoomAreaPx", {left, top, right, bottom});
}

void qmk_imagew_canvas::ZoomAreaPx_ToWidth(int left, int top, int right, int bottom) {
  if (page_image && auto_zoom) Call("cvZoomAreaPx_ToWidth", {left, top, right, bottom});
}

void qmk_imagew_canvas::ZoomToOCRZone(C_Varnex_Shared_Type_DataField* field) {
  if (!auto_zoom || !doc_type || !page_image || !field || !field->has_zone) return;
  int left = 0, top = 0, width = 0, height = 0;
  // The second conversion takes the zone's size, not its far corner, and both cut off fractions.
  // At 300 dots per inch, left 10 mm and right 60 mm give left 118 and width 590, so the right
  // edge passed on is 708.
  if (!MMToPixNoZoom(static_cast<double>(field->left), static_cast<double>(field->top), left, top) ||
      !MMToPixNoZoom(static_cast<double>(field->right - field->left), static_cast<double>(field->bottom - field->top),
                     width, height))
    return;
  ZoomAreaPx(left, top, left + width, top + height);
}

void qmk_imagew_canvas::SetEditMode(int flag) {
  // Any non-zero flag counts as on and is stored as 1; the engine receives it as text, not as a
  // number.
  edit_mode = flag ? 1 : 0;
  Call("cvEditMode", {edit_mode ? "1" : "0"});
}

void qmk_imagew_canvas::SetViewerMode(int mode) {
  viewer_mode = mode;
  UpdateView();
}

void qmk_imagew_canvas::ScrollImage(int side) {
  // Only the four single values match. A combination such as 5 (top and left) matches none and
  // sends an empty letter.
  const char* letter = side == 4 ? "L" : side == 8 ? "R" : side == 1 ? "T" : side == 2 ? "B" : "";
  Call("cvScrollImage", {letter});
}
