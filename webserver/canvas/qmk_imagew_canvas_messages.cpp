// The browser's messages on "onMouseAreaSelectedSignal": drawn areas and clicks become the
// canvas's signals, the right click opens the zoom menu, and the buttons of zones, triggers,
// Zaredor-Udu results, capture tables and the toolbar act by their type and code.

#include "qmk_canvas_rules.h"
#include "qmk_grid_column_menu.h"
#include "qmk_grid_menus.h"
#include "qmk_imagew_canvas.h"

#include <common/TextUtils.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/client/C_LinkedModule.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/log/CNFLogAv.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webui/WMenuItem.h>
#include <webui/WPoint.h>
#include <webui/WPopupMenu.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr const char* kLogSource = "qmk_imagew_canvas";

// Button type codes of the engine.
constexpr int kTypeAnchorZone = 7;
constexpr int kTypeTable = 9;
constexpr int kTypeItagOptions = 11;
constexpr int kTypeItagPin = 12;
constexpr int kTypeToolbar = 13;

void Log(const std::string& text) {
  CNFLogAv log(kTraceModule, "qmk_imagew_canvas::onMouseAreaSelected");
  log.syslog(kLogSource, __LINE__, CNFLogAv::kInformation, text);
}

// A number of the message: read up to the first character that is not a digit (123.9 is 123);
// a field the message lacks throws.
int Number(const std::vector<std::string>& fields, size_t index) { return std::atoi(fields.at(index).c_str()); }

// Searching backwards from position 0 can match only at the start, so the rest of the code is not
// scanned.
bool StartsWith(const std::string& code, const std::string& prefix) { return code.rfind(prefix, 0) == 0; }

// The buttons the browser draws only in edit mode; their messages are dropped without it.
bool IsEditButton(int type, const std::string& code) {
  // These codes belong to zone and trigger buttons; table and anchor-zone buttons are recognised
  // by type alone, whatever their code.
  static const char* const kEditCodes[] = {"ocrp", "ocrp_trg_err", "trga", "trgp", "trigger_anchor_zone"};
  if (type == kTypeTable || type == kTypeAnchorZone) return true;
  for (const char* edit : kEditCodes)
    if (code == edit) return true;
  return false;
}

// Millimetres of an image point; the pixels themselves when there is no resolution.
void ToMillimetres(const qmk_imagew_canvas& canvas, int x, int y, double& x_mm, double& y_mm) {
  x_mm = x, y_mm = y;
  canvas.PixToMMNoZoom(x, y, x_mm, y_mm);
}

}  // namespace

// Any exception from a missing field or from a slot ends here, so one bad message does not stop
// the next. What a handler did before the throw stays done.
void qmk_imagew_canvas::onMouseAreaSelected(const std::string& message) {
  Log("qmk_imagew_canvas:onMouseAreaSelected::" + message);
  try {
    // Any message, a tooltip included, closes an open column menu. This comes before the dispatch
    // so that a menu opened by the message itself is not closed at once.
    if (column_menu) {
      column_menu->hide();
      column_menu.reset();
    }
    std::vector<std::string> fields;
    SplitString(",", message, fields);
    DispatchMessage(std::move(fields));
  } catch (const std::exception&) {
    Log("qmk_imagew_canvas:onMouseAreaSelected::exception");
  }
}

void qmk_imagew_canvas::DispatchMessage(std::vector<std::string> fields) {
  // A copy of the original name, because fields may be rewritten below; the chain after that tests
  // fields[0] so that it sees the rewritten message.
  const std::string name = fields.at(0);
  if (name == "TOOLTIP") return OnTooltipMessage(fields);
  // Tooltip messages have already left, so any other operation takes the information popup away.
  popupinfo_close();
  // Covers modes 100 to 106 and leaves out mode_pan at 107. A button pressed at image point
  // 812,440 becomes LCLICK,812,440, so placing an edge works even when the pointer is over a
  // button.
  if (name == "OBJOPER" && mouse_mode >= mode_grid_area && mouse_mode <= mode_grid_right) {
    // In the capture-table edit modes a button is a plain click at the image point.
    char click[64];
    // Two full-size integers with signs need at most 31 bytes including the terminator, so the
    // text is never cut. A message without fields 6 and 7 throws and is dropped.
    std::snprintf(click, sizeof click, "LCLICK,%d,%d", Number(fields, 6), Number(fields, 7));
    SplitString(",", click, fields);
  }
  if (fields[0] == "AREASEL")
    OnAreaMessage(fields);
  else if (fields[0] == "OBJOPER")
    OnObjectOperation(fields);
  else if (fields[0] == "LCLICK")
    OnLeftClickMessage(fields);
  else if (fields[0] == "RCLICK")
    OnRightClickMessage(fields);
  else if (fields[0] == "OBJSEL")
    OnObjectSelectMessage(fields);
}

void qmk_imagew_canvas::OnAreaMessage(const std::vector<std::string>& fields) {
  int x1 = Number(fields, 1), y1 = Number(fields, 2), x2 = Number(fields, 3), y2 = Number(fields, 4);
  // A drag may start at any corner; ordering the corners first keeps the width and height below
  // from being negative.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  double left = 0, top = 0, right = 0, bottom = 0;
  ToMillimetres(*this, x1, y1, left, top);
  ToMillimetres(*this, x2, y2, right, bottom);
  // Both sides must exceed half a millimetre, which filters out clicks with a slight drag. At 200
  // dpi, 3 pixels are 0.38 mm and are ignored, while 4 pixels are 0.51 mm and pass. Without a
  // resolution the values are pixels, so one pixel is enough.
  if (right - left > 0.5 && bottom - top > 0.5) OnMouseAreaSelected.emit(left, top, right, bottom);
}

void qmk_imagew_canvas::OnLeftClickMessage(const std::vector<std::string>& fields) {
  double x = 0, y = 0;
  ToMillimetres(*this, Number(fields, 1), Number(fields, 2), x, y);
  OnMouseSelLeftClick.emit(x, y);
}

void qmk_imagew_canvas::OnRightClickMessage(const std::vector<std::string>& fields) {
  // Used unconverted, unlike a left click, because it places the menu and not a point on the page.
  const webui::WPoint at(Number(fields, 1), Number(fields, 2));
  right_menu = std::make_unique<webui::WPopupMenu>();
  right_menu->addItem("qmv/icons_o/16x16/arrow_spread2.png", CanvasText("Zoom alto"))
      ->triggered()
      .connect([this](webui::WMenuItem*) { ZoomAll(); });
  right_menu->addItem("qmv/icons_o/16x16/arrow_spread_width.png", CanvasText("Zoom ancho"))
      ->triggered()
      .connect([this](webui::WMenuItem*) { ZoomWidth(); });
  // Listeners add their own entries here, so the signal has to come before the menu is shown. The
  // canvas keeps ownership, and the next right click replaces the menu.
  OnRightMenuPopup.emit(right_menu.get());
  right_menu->popup(at);
}

void qmk_imagew_canvas::OnObjectSelectMessage(const std::vector<std::string>& fields) {
  const std::string& id = fields.at(1);
  if (!page_image || !doc_type || !batch) return;
  for (const auto& field : doc_type->fields) {
    if (field->guid != id) continue;
    // The loop ends right after the signal, so a slot may change the type's field list without
    // upsetting the iteration.
    OnOCRZoneSelect.emit(field.get());
    return;
  }
}

// The message carries the owner's id, the button code and the button type in fields 1 to 3. Types
// with their own handling are tried first; the pin, options and table branches return, while the
// others go on to the lookup by owner at the end.
void qmk_imagew_canvas::OnObjectOperation(const std::vector<std::string>& fields) {
  const std::string& owner = fields.at(1);
  const std::string& code = fields.at(2);
  const int type = Number(fields, 3);
  // The browser draws the edit buttons only in edit mode: a press on one without it is forged.
  if (!edit_mode && IsEditButton(type, code)) return;
  // Modes 8 to 12 pick a reference for a capture table. selected_guid is then the table, as
  // OnTableButton sets it for modes 8 to 10, owner is the picked trigger, and the mode tells which
  // reference is meant. In other modes the press reaches OnTriggerButton.
  if (type == kTypeAnchorZone && mouse_mode >= mode_grid_upper_trigger && mouse_mode <= mode_grid_lower_limit) {
    OnGridLinkToTrigger.emit(selected_guid, owner, mouse_mode);
  } else if (type == kTypeToolbar) {
    static const std::map<std::string, int> kScrollSides = {
        {"scrollL", 4}, {"scrollR", 8}, {"scrollT", 1}, {"scrollB", 2}};
    if (code == "zoomw")
      ZoomWidth();
    else if (code == "zoomh")
      ZoomAll();
    else if (kScrollSides.count(code))
      ScrollImage(kScrollSides.at(code));
  } else if (type == kTypeItagPin) {
    if (C_Varnex_Shared_OCR_Trigger* trigger = FindObject(triggers_by_id, owner)) {
      OnItagToZone.emit(trigger);
      UpdateObjectsView();
    }
    return;
  } else if (type == kTypeItagOptions) {
    if (code != "showoptions") return;
    if (C_Varnex_Shared_OCR_Trigger* trigger = FindObject(triggers_by_id, owner)) OnSelItagResult.emit(trigger);
    return;
  } else if (type == kTypeTable) {
    return OnTableButton(owner, code, fields);
  }
  // Fields take precedence over triggers; an id found in neither map is ignored.
  if (C_Varnex_Shared_Type_DataField* field = FindObject(fields_by_id, owner))
    OnFieldButton(field, owner, code);
  else if (C_Varnex_Shared_OCR_Trigger* trigger = FindObject(triggers_by_id, owner))
    OnTriggerButton(trigger, owner, code);
}

// The meaning of "trga" depends on the mode. Pressed on field A outside anchor mode, it makes A
// the target and enters that mode. Pressed then on field B, it emits OnFieldCopyTriggers with B
// first and A second; pressed on A again, it does nothing.
void qmk_imagew_canvas::OnFieldButton(C_Varnex_Shared_Type_DataField* field, const std::string& owner,
                                      const std::string& code) {
  if (code == "sel") {
    Call("cvSelectItem", {owner, true});
  } else if (code == "ocrp" || code == "ocrp_trg_err") {
    OnObjectProperties.emit(varn_obj_types::capture_zone, owner, code);
    UpdateObjectsView();
  } else if (code == "trga" && mouse_mode != mode_anchor) {
    // Selecting the field may lead slots to request a zoom; with auto_zoom off those requests are
    // ignored and the view stays where the operator is working.
    auto_zoom = false;
    OnOCRZoneSelect.emit(field);
    auto_zoom = true;
    SetZoneToolTarget(field->guid, field->datafield, "");
    SetCursorMode(mode_anchor);
  } else if (code == "trga" && selected_guid != owner) {
    OnFieldCopyTriggers.emit(owner, selected_guid);
    UpdateObjectsView();
  }
}

void qmk_imagew_canvas::OnTriggerButton(C_Varnex_Shared_OCR_Trigger* trigger, const std::string& owner,
                                        const std::string& code) {
  if (code == "sel") {
    SetCursorMode(mode_trigger);
    SetZoneToolTarget(trigger->trigger_id, trigger->trigger_name, "");
    Call("cvSelectItem", {owner, true});
  } else if (code == "trgp") {
    SetCursorMode(mode_trigger);
    SetZoneToolTarget(trigger->trigger_id, trigger->trigger_name, "");
    OnTriggerProperties.emit(trigger);
    UpdateObjectsView();
  } else if (code == "trigger_anchor_zone" && mouse_mode == mode_anchor) {
    OnFieldLinkToTrigger.emit(selected_guid, owner);
    UpdateObjectsView();
    // Sent after the redraw so that the selection applies to the objects just drawn, and it
    // returns to the field being linked, not to the trigger pressed.
    Call("cvSelectItem", {selected_guid, true});
  } else if (code == "selfield" && doc_type) {
    // The way from a trigger back to its field; a linked field that the type does not have gives
    // null and nothing happens.
    if (C_Varnex_Shared_Type_DataField* field = doc_type->GetField(trigger->linked_field)) {
      auto_zoom = false;
      OnOCRZoneSelect.emit(field);
      auto_zoom = true;
    }
  }
}

// ---- capture-table buttons ----

void qmk_imagew_canvas::OnTableButton(const std::string& table, const std::string& code,
                                      const std::vector<std::string>& fields) {
  // A press for a table with no registered owner is ignored.
  C_LinkedModule* module = FindObject(grid_owner_by_id, table);
  if (!module) return;
  static const std::map<std::string, int> kEdgeModes = {{"xgrid_headmove", mode_grid_head},
                                                        {"xgrid_footmove", mode_grid_foot},
                                                        {"xgrid_topmove", mode_grid_top},
                                                        {"xgrid_leftmove", mode_grid_left},
                                                        {"xgrid_rightmove", mode_grid_right}};
  static const std::map<std::string, int> kTriggerModes = {{"xgrid_start_upper_trigger", mode_grid_upper_trigger},
                                                           {"xgrid_start_left_trigger", mode_grid_left_trigger},
                                                           {"xgrid_stop_trigger", mode_grid_stop_trigger}};
  static const std::string kProperties = "xgrid_col_properties:";
  // Fields 4 and 5 are the viewport point for menus, while 6 and 7 are the image point. These two
  // are read for every code, so a shorter message throws before any state changes.
  const int x = Number(fields, 4), y = Number(fields, 5);
  if (const auto edge = kEdgeModes.find(code); edge != kEdgeModes.end()) {
    // The mode changes first, then the table and module are set; ReturnToTableMode has to save and
    // restore such values around the same call. The move itself waits for the next click on the
    // page.
    SetCursorMode(edge->second);
    ActivateObjectGuid(table);
    active_module = module;
    // An edge is being moved, so a column left over from an earlier column move must not remain.
    moving_column = nullptr;
  } else if (const auto pick = kTriggerModes.find(code); pick != kTriggerModes.end()) {
    // A linked trigger is first offered for removal; without one the canvas picks one.
    if (!ask_remove_grid_trigger_link(module, table, code, this)) {
      SetCursorMode(pick->second);
      ActivateObjectGuid(table);
      active_module = module;
      UpdateObjectsView();
    }
    // Emitted whether a link was offered for removal or picking has begun.
    OnXGridChanged.emit();
  } else if (code == "xgrid_props") {
    popupinfo_close();
    show_grid_table_menu(module, x, y, table, this);
  } else if (code == "xgrid_upperlimit_trigger" || code == "xgrid_lowerlimit_trigger") {
    show_grid_limit_trigger_menu(module, x, y, table, code, this);
    OnXGridChanged.emit();
  } else if (StartsWith(code, kProperties)) {
    // The column's name follows the prefix, so "xgrid_col_properties:total" passes "total".
    show_grid_column_menu(module, Number(fields, 6), Number(fields, 7), table, code.substr(kProperties.size()), x, y,
                          this);
    OnXGridChanged.emit();
  } else {
    OnTableColumnButton(module, table, code);
  }
}

// SetCursorMode runs between the save and the restore so that the target, selection and active
// module survive the mode change.
void qmk_imagew_canvas::ReturnToTableMode() {
  SaveTarget();
  SetCursorMode(mode_table);
  RestoreTarget();
}

void qmk_imagew_canvas::OnTableColumnButton(C_LinkedModule* module, const std::string& table, const std::string& code) {
  static const std::string kMove = "xgrid_col_move:", kRemove = "xgrid_col_remove:",
                           kSplit = "xgrid_col_line_split_toggle:";
  // Prepared once for removing and splitting, since both change the columns and the table's rows
  // must then be built again.
  varn_linkmodule_action regen;
  regen.object_id = table;
  regen.code = "xgrid_rowsregen";
  if (StartsWith(code, kMove)) {
    // Cleared first, so a column the module does not answer for leaves none being moved.
    moving_column = nullptr;
    if (varn_linkmodule_column* column = GetColumn(module, table, code.substr(kMove.size()))) {
      SetCursorMode(mode_grid_column);
      ActivateObjectGuid(table);
      active_module = module;
      OnXGridChanged.emit();
      // Stored last, so slots of the mode change and of OnXGridChanged still see no moving column.
      // The record belongs to the module, not to the canvas.
      moving_column = column;
    }
    UpdateView();
  } else if (StartsWith(code, kRemove)) {
    varn_linkmodule_action remove;
    remove.object_id = table;
    remove.code = "xgrid_deletecolumn";
    remove.argument1 = code.substr(kRemove.size());
    remove.page = page_number;
    // The rows are regenerated only after the module has handled the deletion, and the redraw
    // needs both to succeed; the change signal below goes out either way.
    if (SendAction(module, remove) && SendAction(module, regen)) grid_table_refresh(this);
    OnXGridChanged.emit();
  } else if (StartsWith(code, kSplit)) {
    varn_linkmodule_column* column = GetColumn(module, table, code.substr(kSplit.size()));
    if (!column) return;
    // A value of 1 becomes 0 and any other value becomes 1. This writes straight into the module's
    // record, so no separate action carries the new value, only the row regeneration.
    column->split_position = column->split_position == 1 ? 0 : 1;
    if (!SendAction(module, regen)) return;
    // Done step by step instead of through grid_table_refresh, so that listeners hear of the
    // change before the objects are redrawn.
    ReturnToTableMode();
    OnXGridChanged.emit();
    UpdateObjectsView();
  }
}
