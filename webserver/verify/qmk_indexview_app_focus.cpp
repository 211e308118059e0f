// The form and the page together while the operator types: Enter and Tab, the focused field's
// zone shown, zoomed and labelled with what is typed, the mouse mode the field's capture
// asks for, a click on a word read into the field, and the mode buttons.

#include "qmk_indexview_app.h"

#include "WImageThumb.h"
#include "qmk_area_rules.h"
#include "qmk_indexview_areas.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_toolbars.h"
#include "qmk_indexview_widgets.h"
#include "varn_batch_docs_thumb_big.h"
#include "varn_inputform.h"
#include "varn_inputform_field.h"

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
#include <webui/WKeyEvent.h>
#include <webui/WPushButton.h>

#include <cmath>
#include <cstdio>

namespace {

// Keeps the input form and the page canvas in step while the operator works. A focus change runs
// through Handle_OnFocusField, which clears the old highlight and hands over to FocusDefinedField
// when there is a template and a document, or else to FocusUndefinedField; both use
// ShowRectangleOf to change page, zoom and highlight. Typing then rewrites the label of that
// highlight, and a click on a word is turned into an area selection. The canvas's mouse mode
// steers much of this, since a focused field becomes the tool target only in the modes
// IsTargetMode accepts.
constexpr const char* kModule = "varn_qmv.exe";
constexpr int kKeyEnter = 13;
constexpr int kKeyTab = 9;

// The modes in which a focused field becomes the canvas's tool target.
bool IsTargetMode(int mode) { return mode == 1 || mode == 2 || mode == 13 || mode == 107; }

// A button that was never created counts as not having the class.
bool HasButtonClass(webui::WPushButton* button, const char* style) { return button && button->hasStyleClass(style); }

}  // namespace

// Needs both `canvas` and `form` to exist. The lambdas hold `this`, and connecting the same canvas
// twice would run each handler twice per signal.
void qmk_indexview_app::ConnectAreaSignals() {
  canvas->OnMouseAreaSelected.connect([this](double left, double top, double right, double bottom) {
    Handle_mouse_area_selected(left, top, right, bottom);
  });
  canvas->OnMouseSelLeftClick.connect([this](double x, double y) { Handle_mouse_sel_left_click(x, y); });
  canvas->OnCursorChanged.connect([this](qmk_imagew_canvas::mouseMode m) { handle_OnCursorChanged(m); });
  canvas->OnObjectProperties.connect([this](varn_obj_types type, std::string id, std::string text) {
    // Property requests for objects other than capture zones are dropped here.
    if (type == varn_obj_types::capture_zone) handle_OnObjectProperties(id, text);
  });
  canvas->OnGridLinkToTrigger.connect([this](std::string object, std::string trigger, qmk_imagew_canvas::mouseMode m) {
    handle_OnGridLinkToTrigger(object, trigger, m);
  });
  canvas->OnFieldLinkToTrigger.connect(
      [this](std::string object, std::string trigger) { handle_OnFieldLinkToTrigger(object, trigger); });
  canvas->OnFieldCopyTriggers.connect(
      [this](std::string source, std::string target) { handle_OnFieldCopyTriggers(source, target); });
  canvas->OnItagToZone.connect([this](C_Varnex_Shared_OCR_Trigger* result) { handle_OnItagToZone(result); });
  canvas->OnSelItagResult.connect([this](C_Varnex_Shared_OCR_Trigger* result) { handle_OnSelItagResult(result); });
  form->editTextChanged.connect([this](const std::string& text, int caret) { Handle_OnEditTextChanged(text, caret); });
}

// Without a template nobody can edit. With one, mode 1 is enough for any user, while other modes
// need an editor outside the simple view. The `?:` binds last, so it applies to the whole
// condition.
int qmk_indexview_app::UserCanEditTemplate() {
  if (!edit_type) return 0;
  return mode == 1 || (app_->user().IsEditor() && !settings_->simple_view) ? 1 : 0;
}

// ---- keys ----

// Enter validates unless the focused field offers suggestions (then it moves on, as Tab);
// Tab moves to the next field, or to the next one in error while the Tab setting is on.
void qmk_indexview_app::Handle_OnKeyAccel(const webui::WKeyEvent& event) {
  const int key = static_cast<int>(event.key());
  if (key != kKeyEnter && key != kKeyTab) return;
  if (CellEditorOpen()) return;  // the cell editor's own keys
  std::printf("keyCode %d ctrl %d\n", key, event.modifiers().test(webui::KeyboardModifier::Control) ? 1 : 0);
  if (key == kKeyEnter) {
    // The form and this class must agree on the focused field, so a stale `focus_field` cannot
    // hold Enter back. When this is true, Enter falls through to the Tab handling below.
    const bool keeps_enter =
        focus_field && form && form->current_field == focus_field &&
        (focus_field->GetFieldType() == varn_user_field_info::type_list || !focus_field->GetListName().empty());
    if (!keeps_enter) {
      handle_validateDocument();
      return;
    }
  }
  // Tested after the Enter branch, so Shift+Enter still validates on a field without suggestions;
  // Shift only stops the move to the next field.
  if (event.modifiers().test(webui::KeyboardModifier::Shift) || !batch || !form) return;
  // The simple toolbar's button wins whenever it exists. The setting is read from the button's
  // style class, so changing that class changes what Tab does.
  webui::WPushButton* toggle =
      toolbars_->simple_follow_errors ? toolbars_->simple_follow_errors : toolbars_->btn_follow_errors;
  form->FocusNextField(HasButtonClass(toggle, "btn-success") ? 1 : 0);
}

// ---- focus ----

bool qmk_indexview_app::TargetMode() const { return IsTargetMode(static_cast<int>(canvas->mouse_mode)); }

void qmk_indexview_app::Handle_OnFocusField(varn_user_field_info* field) {
  check_activity();
  // Must be computed before `last_focus_field` is overwritten. Focusing the same field again gives
  // false, which keeps the view from zooming a second time.
  const bool changed = field != last_focus_field;
  focus_field = field;
  last_focus_field = field;
  if (!canvas) return;
  // Cleared before the null test, so losing the focus also removes the previous field's highlight.
  canvas->HighLightRectPx(-1, "", true, 0, 0, 0, 0);
  if (canvas->document) UpdateItem(canvas->document);
  if (!field) return;
  // FocusDefinedField uses both the template and the document without testing them; this condition
  // is what guarantees them.
  if (edit_type && canvas->document)
    FocusDefinedField(field, changed);
  else
    FocusUndefinedField(field, changed);
}

// In the simple view the mouse mode follows how the field is captured.
void qmk_indexview_app::FollowCaptureMode(varn_user_field_info* field) {
  // In a non-target mode, such as 4, the operator's chosen tool is left alone.
  if (!settings_->simple_view || !TargetMode()) return;
  const std::string capture = field->get_property("capture_mode");
  const bool editor = app_->user().IsEditor() && mode == 1;
  // Starts from the current mode, so an unknown capture value changes nothing for a user who is
  // not an editor in mode 1. "zonesmode" gives 1 to such an editor and 2 to others, while
  // "textmode" gives 2 to both. The modes assigned below (1, 2 and 107) are all target modes, so
  // TargetMode still holds afterwards.
  int wanted = static_cast<int>(canvas->mouse_mode);
  if (capture == "manual_input") {
    wanted = 107;
  } else if (capture == "textmode") {
    SetEnabled(toolbars_->btn_mode_text, true);
    wanted = 2;
  } else if (capture == "zonesmode") {
    SetEnabled(toolbars_->btn_mode_zones, true);
    wanted = editor ? 1 : 2;
  } else if (editor) {
    SetEnabled(toolbars_->btn_mode_zones, true);
    wanted = 1;
  }
  if (wanted != static_cast<int>(canvas->mouse_mode)) canvas->SetCursorMode(wanted);
}

void qmk_indexview_app::FocusDefinedField(varn_user_field_info* field, bool changed) {
  const std::string& name = field->GetName();
  C_Varnex_Shared_Type_DataField* zone = edit_type->GetField(name);
  // A field missing from the template gets a second chance: CheckFields runs with the page's OCR
  // value and the job, and the lookup is repeated. If there is still no zone, the tool target is
  // set with "notdefined" in place of a guid, and `zone` stays null for the rest of the method.
  if (!zone) {
    const std::string ocr = form && form->page ? form->page->get_FieldValue("OCR") : std::string();
    edit_type->CheckFields(0, ocr, *batch->GetJob());
    zone = edit_type->GetField(name);
    if (!zone) canvas->SetZoneToolTarget("notdefined", name, field->GetDisplayName());
  }
  // False when the zone is already the selected object, so focusing its field neither turns the
  // page nor zooms. It has to be read before ActivateObjectGuid can change the selection.
  const bool may_move = !zone || canvas->selected_guid != zone->guid;
  FollowCaptureMode(field);
  std::string rect = canvas->document->get_FieldValue("FIELD_OCR_RECT_" + name);
  const std::string value = canvas->document->get_FieldValue(name);
  if (zone && TargetMode()) canvas->SetZoneToolTarget(zone->guid, zone->datafield, field->GetDisplayName());
  // The document's own rectangle has priority. The page's pattern rectangle carries no page
  // number, so the current one is put in front: on page 3 the text becomes "3:" followed by the
  // pattern.
  if (rect.empty() && canvas->page) {
    const std::string pattern = canvas->page->get_FieldValue("pat_dt_rect_" + name);
    if (!pattern.empty()) rect = std::to_string(canvas->page_number) + ":" + pattern;
  }
  if (!rect.empty()) {
    // On false, ShowRectangleOf has already called CheckCursor, so nothing more is done.
    if (!ShowRectangleOf(field, zone, rect, value, changed, may_move)) return;
  } else if (changed && zone) {
    // There is no rectangle, but the template has a zone: it is selected, and zoomed to only if a
    // zoom option is on, it was not selected before and it belongs on this page.
    canvas->ActivateObjectGuid(zone->guid);
    if (zoom_zones != 0 && may_move && zone->ShowOnPage(canvas->page_number, canvas->page_count))
      canvas->ZoomToOCRZone(zone);
  } else {
    canvas->UpdateView();
    Activation();
    return;
  }
  canvas->UpdateView();
  CheckCursor();
}

void qmk_indexview_app::FocusUndefinedField(varn_user_field_info* field, bool changed) {
  // A field without an object of its own on the page (no "guid") is never the selected one:
  // it still becomes the target of the words and areas drawn.
  const std::string guid = field->GetObjGuid();
  // With no document, or with the field's object already selected, page, zoom and highlight stay
  // as they are. The redraw is done only when the same field is focused again.
  if (!canvas->document || (!guid.empty() && guid == canvas->selected_guid)) {
    if (!changed) canvas->UpdateView();
    CheckCursor();
    return;
  }
  const std::string& name = field->GetName();
  const std::string rect = canvas->document->get_FieldValue("FIELD_OCR_RECT_" + name);
  const std::string value = canvas->document->get_FieldValue(name);
  if (TargetMode()) canvas->SetZoneToolTarget(field->GetObjGuid(), name, field->GetDisplayName());
  // Handle_OnFocusField comes here with a document only when there is no template, so the null
  // zone does not reach the branch of ShowRectangleOf that clears the highlight.
  if (!rect.empty() && !ShowRectangleOf(field, nullptr, rect, value, changed, true)) return;
  canvas->UpdateView();
  CheckCursor();
}

// Shows page `number` of the shown document (when it has a thumbnail) and selects the zone;
// false when the document has no such page.
bool qmk_indexview_app::ShowPageNumber(int number, C_Varnex_Shared_Type_DataField* zone) {
  // Page numbers start at 1 and items at 0, so page 1 is item 0. Numbers below 1 are treated as a
  // missing page.
  varn_item* target = number >= 1 ? canvas->document->get_item(number - 1) : nullptr;
  if (!target) return false;
  // A page without a thumbnail still returns true but is not shown, so callers must read
  // `canvas->page_number` again instead of assuming the switch took place.
  if (areas_->thumbs && areas_->thumbs->ui_thumb.count(target)) {
    Handle_Set_Page(target, true);
    if (zone) canvas->ActivateObjectGuid(zone->guid);
  }
  return true;
}

// The field's rectangle: its page shown, the view zoomed on a focus change and the rectangle
// highlighted with the value. False when the rectangle names a page the document lacks.
bool qmk_indexview_app::ShowRectangleOf(varn_user_field_info* field, C_Varnex_Shared_Type_DataField* zone,
                                        const std::string& rect, const std::string& value, bool changed,
                                        bool may_move) {
  const int number = qmk_area_rules::ParseRectPage(rect);
  const qmk_area_rules::PixelRect box = qmk_area_rules::ParseRect(rect);
  // The page is turned only when the rectangle lies on another one and the view may move;
  // otherwise ShowPageNumber is not called at all.
  if (number != canvas->page_number && may_move && !ShowPageNumber(number, zone)) {
    CheckCursor();
    return false;
  }
  const bool defined = edit_type && canvas->document && zone;
  // Without a template zone there is no page rule to ask, so the rectangle counts as belonging
  // here.
  const bool shown_here = !defined || zone->ShowOnPage(canvas->page_number, canvas->page_count);
  // A template that lacks this field shows no highlight, yet the result is true because the page
  // was found.
  if (edit_type && canvas->document && !zone) {
    canvas->HighLightRectPx(-1, "", true, 0, 0, 0, 0);
    return true;
  }
  if (defined && shown_here) canvas->ActivateObjectGuid(zone->guid);
  // The page number is compared again after the possible switch: if page 2 was wanted but had no
  // thumbnail, the view is not zoomed to coordinates of a page that is not shown.
  if (changed && TargetMode() && number == canvas->page_number && may_move) {
    if (zoom_zones == 1) canvas->ZoomAreaPx(box.left, box.top, box.right, box.bottom);
    if (zoom_zones == 2) canvas->ZoomAreaPx_ToWidth(box.left, box.top, box.right, box.bottom);
  }
  // The caret starts at 0 with the stored value as the label; -1 with an empty rectangle removes
  // the highlight.
  if (shown_here)
    canvas->HighLightRectPx(0, value, true, box.left, box.top, box.right, box.bottom);
  else
    canvas->HighLightRectPx(-1, "", true, 0, 0, 0, 0);
  (void)field;
  return true;
}

// The label under the zone follows what is typed.
void qmk_indexview_app::Handle_OnEditTextChanged(const std::string& text, int caret) {
  if (!canvas) return;
  // The order is left, top, right, bottom. An empty or inverted rectangle means no zone is
  // highlighted, so there is no label to update.
  const int* r = canvas->highlight_rect;
  if (r[2] <= r[0] || r[3] <= r[1]) return;
  // Skips the redraw when neither the text nor the caret has changed.
  if (text == canvas->highlight_text && caret == canvas->highlight_cursorpos) return;
  canvas->HighLightRectPx(caret, text, true, r[0], r[1], r[2], r[3]);
}

// ---- clicks and mode buttons ----

void qmk_indexview_app::SendGridClick(const std::string& code, double x, double y) {
  C_LinkedModule* module = canvas->active_module;
  if (!module) return;
  varn_linkmodule_action action;
  action.page = canvas->page_number;
  action.object_id = canvas->selected_guid;
  action.code = code;
  action.x_mm = static_cast<float>(x);
  action.y_mm = static_cast<float>(y);
  // The head and foot moves concern no column, so `param` is left alone for them. For the other
  // codes it carries the column's pointer as an integer, which is meaningful only while that
  // column exists.
  if (code != "xgrid_headmove" && code != "xgrid_footmove")
    action.param = reinterpret_cast<std::intptr_t>(canvas->moving_column);
  // If the module does not accept the action, the mouse mode and the target stay as they were.
  if (!qmk_imagew_canvas::SendAction(module, action)) return;
  // The target is saved before the switch to mode 4 and restored after it, so the mode change does
  // not cost the operator the current target.
  canvas->SaveTarget();
  canvas->SetCursorMode(4);
  canvas->RestoreTarget();
  canvas->UpdateObjectsView();
}

void qmk_indexview_app::Handle_mouse_sel_left_click(double x, double y) {
  if (!canvas || !canvas->document) return;
  check_activity();
  const int m = static_cast<int>(canvas->mouse_mode);
  static const std::pair<int, const char*> kGridClicks[] = {{101, "xgrid_headmove"}, {102, "xgrid_footmove"},
                                                            {103, "xgrid_col_move"}, {104, "xgrid_topmove"},
                                                            {105, "xgrid_leftmove"}, {106, "xgrid_rightmove"}};
  // A grid mode ends here even when nothing is sent, as with 103 and no moving column, so such a
  // click is never taken for a word.
  for (const auto& [grid_mode, code] : kGridClicks)
    if (m == grid_mode) {
      if (m != 103 || canvas->moving_column) SendGridClick(code, x, y);
      return;
    }
  // Mode 1 reads words only with a template. Modes 13 and 107 accept a field as target but do not
  // read a clicked word.
  const bool reads_word = (m == 1 && edit_type) || m == 2 || m == 6 || (m >= 8 && m <= 12) || m == 14;
  if (!reads_word || !canvas->page_words) return;
  int px = 0, py = 0;
  // The click arrives in millimetres while the words are looked up in pixels, so the point is
  // converted one way and the word's two corners back again. Both conversions leave out the zoom,
  // so the result does not depend on the current view.
  canvas->MMToPixNoZoom(x, y, px, py);
  std::string word;
  int rect[4] = {0, 0, 0, 0};
  // A click beside the words, or on one without text, leaves the field as it is.
  if (!canvas->page_words->get_word_at_point(px, py, word, rect) || word.empty()) return;
  double left = 0, top = 0, right = 0, bottom = 0;
  canvas->PixToMMNoZoom(rect[0], rect[1], left, top);
  canvas->PixToMMNoZoom(rect[2], rect[3], right, bottom);
  Handle_mouse_area_selected(left, top, right, bottom);
}

// At most one button ends up marked. A mode missing from the table, such as 101, clears them all,
// and buttons that were not created are skipped.
void qmk_indexview_app::handle_OnCursorChanged(int mouse_mode) {
  check_activity();
  const std::pair<int, webui::WPushButton*> buttons[] = {
      {1, toolbars_->btn_mode_zones}, {2, toolbars_->btn_mode_text},  {3, toolbars_->btn_mode_triggers},
      {4, toolbars_->btn_mode_table}, {13, toolbars_->btn_mode_itag}, {107, toolbars_->btn_mode_pan}};
  for (const auto& [button_mode, button] : buttons)
    if (button) button->toggleStyleClass("btn-success", button_mode == mouse_mode);
}
