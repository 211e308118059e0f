// The information popup that opens when the pointer rests on a button of the canvas: its
// title by the button's kind and code, its detail lines (the field's state, value and
// reading settings, the trigger's found state), and its closing. Texts from documents go
// into the popup as plain text.

#include "qmk_canvas_rules.h"
#include "qmk_imagew_canvas.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_OCR_Trigger.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/C_Varnex_Shared_Type_DataField.h>
#include <core/job/varn_user_field_info.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webui/WMenuItem.h>
#include <webui/WPoint.h>
#include <webui/WPopupMenu.h>
#include <webui/WTimer.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>

namespace {

constexpr const char* kTitleIcon = "qmv/icons_o/16x16/about.png";
constexpr const char* kCheckIcon = "qmv/icons_o/16x16/check_green.png";
constexpr const char* kErrorIcon = "qmv/icons_o/16x16/error.png";
constexpr auto kPopupTime = std::chrono::milliseconds(2500);
constexpr int kPopupBelowPointer = 50;
constexpr size_t kValueShown = 40;

// Kinds of button.
constexpr int kKindZone = 1, kKindTrigger = 5, kKindTriggerToo = 6, kKindAnchorZone = 7, kKindTriggerProps = 8,
              kKindTable = 9, kKindItagOptions = 11, kKindItagPin = 12, kKindToolbar = 13, kKindZoneWarning = 15;

// A search-type code's name, with its icon in the selection summary.
struct SearchType {
  // Both members point at string literals, so copies of this struct stay valid for the whole run.
  const char* name;
  const char* icon;
};

// A code outside "0" to "8" gives an empty name and an empty icon rather than an error; the popup
// line then reads just "buscar:" with no icon, because AddLine treats an empty icon as none.
SearchType SearchTypeOf(const std::string& code) {
  static const std::map<std::string, SearchType> kTypes = {
      {"0", {"date", "qmv/icons/16x16/date-time.png"}},
      {"1", {"amount", "qmv/icons_o/16x16/money_dollar.png"}},
      {"2", {"number", "qmv/icons/16x16/ocr_number.png"}},
      {"3", {"vat_nif_cif", "qmv/icons/16x16/ocr_text.png"}},
      {"4", {"list_value", "qmv/icons/16x16/ocr_text.png"}},
      {"5", {"search_mask", "qmv/icons/16x16/ocr_text.png"}},
      {"6", {"anytext", "qmv/icons/16x16/ocr_text.png"}},
      {"7", {"invoice_amounts", "qmv/icons/16x16/money_dollar.png"}},
      {"8", {"hand_digits", "qmv/icons_o/16x16/ocr_handdigits.png"}},
  };
  const auto found = kTypes.find(code);
  return found == kTypes.end() ? SearchType{"", ""} : found->second;
}

// The icon of a search-type name in the properties summary.
std::string PropertiesIconOf(const std::string& name) {
  // Keyed by the name SearchTypeOf returns, not by the code. The two tables name different icon
  // folders for invoice_amounts and hand_digits, so replacing one table with the other would
  // change the icons shown.
  static const std::map<std::string, std::string> kIcons = {
      {"date", "qmv/icons/16x16/date-time.png"},
      {"amount", "qmv/icons_o/16x16/money_dollar.png"},
      {"invoice_amounts", "qmv/icons_o/16x16/money_dollar.png"},
      {"number", "qmv/icons/16x16/ocr_number.png"},
      {"vat_nif_cif", "qmv/icons/16x16/ocr_text.png"},
      {"list_value", "qmv/icons/16x16/ocr_text.png"},
      {"search_mask", "qmv/icons/16x16/ocr_text.png"},
      {"anytext", "qmv/icons/16x16/ocr_text.png"},
      {"hand_digits", "qmv/icons/16x16/ocr_handdigits.png"},
  };
  const auto found = kIcons.find(name);
  return found == kIcons.end() ? std::string() : found->second;
}

// The value as the popup shows it: its first 40 characters and "..." when longer (counted in
// characters, so a letter is never cut in half).
std::string ShownValue(const std::string& value) {
  size_t characters = 0;
  for (size_t at = 0; at < value.size(); ++at) {
    // In UTF-8 the second and later bytes of a character have 10 as their top bits, which the mask
    // turns into 0x80. They belong to a character already counted, so they are skipped.
    if ((static_cast<unsigned char>(value[at]) & 0xC0) == 0x80) continue;
    // The count is compared before it grows, so the test succeeds at the first byte of the 41st
    // character and the cut falls just before it. A value of exactly 40 two-byte letters, 80 bytes
    // long, comes back whole.
    if (characters++ == kValueShown) return value.substr(0, at) + "...";
  }
  return value;
}

// Just the fixed text goes through CanvasText; the name comes from the job or the document type
// and is appended as it is.
std::string Joined(const std::string& text, const std::string& name) { return CanvasText(text) + " " + name; }

void AddLine(webui::WPopupMenu* popup, const std::string& text, const std::string& icon = "") {
  // An empty icon must go to the text-only addItem, since search types without an icon reach this
  // point.
  if (icon.empty())
    popup->addItem(text);
  else
    popup->addItem(icon, text);
}

void AddSearchLine(webui::WPopupMenu* popup, const std::string& name, const std::string& icon) {
  AddLine(popup, CanvasText("buscar:") + name, icon);
}

// Shared by the "prps" and "ocrp" details. It opens with the separator that parts the title from
// the details, so call it before adding other lines.
void AddEngineLines(webui::WPopupMenu* popup, const C_Varnex_Shared_Type_DataField& field) {
  popup->addSeparator();
  AddLine(popup, CanvasText("Motor OCR:") + field.OcrEngine());
  AddLine(popup, CanvasText("Charset:") + field.Charset());
}

void AddFoundLine(webui::WPopupMenu* popup, const C_Varnex_Shared_OCR_Trigger& trigger, const char* not_found) {
  // A trigger whose action is "hrefline" counts as found whatever its state; for the others only
  // state 1 does.
  if (trigger.state == 1 || trigger.Action() == "hrefline")
    AddLine(popup, CanvasText("Trigger encontrado"), kCheckIcon);
  else
    AddLine(popup, CanvasText(not_found), kErrorIcon);
}

}  // namespace

// Falls back to the field's own name at the first missing link: no batch, no job in the batch, or
// no user field of that name in the job.
std::string qmk_imagew_canvas::FieldDisplayName(const C_Varnex_Shared_Type_DataField& field) const {
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  varn_user_field_info* info = job ? job->GetUserField(field.datafield) : nullptr;
  return info ? info->GetDisplayName() : field.datafield;
}

// Reads entries 1 to 5 as kind, owner, code, x and y. A message with fewer than six entries makes
// at() throw before an open popup is touched. A kind that is not a number becomes 0, which matches
// no case in select_tooltip_title, so nothing opens.
void qmk_imagew_canvas::OnTooltipMessage(const std::vector<std::string>& fields) {
  const int kind = std::atoi(fields.at(1).c_str());
  const std::string& owner = fields.at(2);
  const std::string& code = fields.at(3);
  // The offset applies to y alone: a message with 300 and 200 opens the popup at (300,250).
  const webui::WPoint at(std::atoi(fields.at(4).c_str()), std::atoi(fields.at(5).c_str()) + kPopupBelowPointer);
  const std::string title = select_tooltip_title(kind, owner, code);
  // Returning before popupinfo_close leaves a popup that is already open in place until its own
  // time runs out.
  if (title.empty()) return;
  // Closing first also stops the timer, so the start below gives the new popup its full time.
  // Without it, a popup opened 2 seconds after the previous one would inherit the running timer
  // and vanish after half a second.
  popupinfo_close();
  info_popup = std::make_unique<webui::WPopupMenu>();
  info_popup->addItem(kTitleIcon, title);
  tooltip_summary(document, info_popup.get(), kind, owner, code);
  info_popup->popup(at);
  // The timer is made once and reused. The connection belongs inside this branch, since connecting
  // on each message would pile up handlers on the same timer.
  if (!info_popup_timer) {
    info_popup_timer = std::make_unique<webui::WTimer>();
    info_popup_timer->setSingleShot(true);
    info_popup_timer->setInterval(kPopupTime);
    info_popup_timer->timeout().connect([this] { popupinfo_close(); });
  }
  if (!info_popup_timer->isActive()) info_popup_timer->start();
}

// Can be called with nothing open, as both the timer and the popup may be null. The timer's own
// timeout also lands here, which is why the timer is stopped and kept while the popup is
// destroyed.
void qmk_imagew_canvas::popupinfo_close() {
  if (info_popup_timer && info_popup_timer->isActive()) {
    std::cout << "popupinfo_close()->stop();" << std::endl;
    info_popup_timer->stop();
  }
  info_popup.reset();
}

// Looks the owner up both as a field and as a trigger, and lets the kind decide which result
// counts. An empty result tells OnTooltipMessage to open no popup, so each case that lacks its
// object returns one.
std::string qmk_imagew_canvas::select_tooltip_title(int kind, const std::string& owner, const std::string& code) {
  C_Varnex_Shared_Type_DataField* field = FindObject(fields_by_id, owner);
  C_Varnex_Shared_OCR_Trigger* trigger = FindObject(triggers_by_id, owner);
  // True in anchor mode and in the grid modes from the upper trigger to the lower limit, both ends
  // included. The range test relies on the order of the mouseMode values, so a mode inserted
  // between those two would count as picking too.
  const bool picking =
      mouse_mode == mode_anchor || (mouse_mode >= mode_grid_upper_trigger && mouse_mode <= mode_grid_lower_limit);
  switch (kind) {
    case kKindToolbar:
      return code == "zoomw" ? CanvasText("Zoom ancho") : code == "zoomh" ? CanvasText("Zoom alto") : "";
    case kKindZone: {
      if (!field) return "";
      const std::string name = FieldDisplayName(*field);
      if (code == "sel") return Joined("Click para seleccionar:", name);
      if (code == "prps") return Joined("Click para propiedades:", name);
      // In anchor mode this button copies anchors between zones, so the selected zone itself gets
      // no title; outside that mode the same code means adding an anchor.
      if (code == "trga" && mouse_mode == mode_anchor)
        return owner == selected_guid ? "" : Joined("Click para copiar anclajes:", name);
      if (code == "trga") return Joined("Click para añadir anclaje a:", name);
      if (code == "ocrp" || code == "ocrp_trg_err") return Joined("Click para ver propiedades OCR zona:", name);
      // Codes not listed above still open a popup, titled with the bare field name.
      return name;
    }
    case kKindAnchorZone:
      if (picking && trigger) return Joined("Click para enlazar a anclaje:", trigger->trigger_name);
      // When nothing is being picked, an anchor zone is titled like an ordinary trigger button;
      // with an unknown trigger the result is empty.
      [[fallthrough]];
    case kKindTrigger:
    case kKindTriggerToo:
      return trigger && code == "sel" ? Joined("Click para seleccionar/mover trigger:", trigger->trigger_name) : "";
    case kKindTriggerProps:
      return trigger && code == "trgp" ? Joined("Click para propiedades:", trigger->trigger_name) : "";
    case kKindTable:
      return TableButtonTitle(owner, code);
    case kKindItagOptions: {
      if (!trigger) return "";
      return CanvasText("Click para elegir valor") + " (" + trigger->linked_field + ")";
    }
    // This title and the warning's below need neither field nor trigger, so they appear even when
    // the owner is unknown.
    case kKindItagPin:
      return CanvasText("Click para convertir a zona");
    case kKindZoneWarning:
      return CanvasText("Error en triggers, click para abrir propiedades");
    default:
      return "";
  }
}

// Tries whole codes first, then prefixes followed by a column id. For "xgrid_col_move:C2" the 15
// characters up to the colon select the text and the remaining "C2" selects the column.
std::string qmk_imagew_canvas::TableButtonTitle(const std::string& table, const std::string& code) {
  static const std::map<std::string, std::string> kFixed = {
      {"xgrid_sel", "Seleccionar tabla captura"},
      {"xgrid_move", "Mover tabla captura"},
      {"xgrid_props", "Propiedades de la tabla"},
      {"xgrid_headmove", "Click para fijar tamaño cabecera"},
      {"xgrid_footmove", "Click para cambiar tamaño del grid"},
      {"xgrid_topmove", "Click para mover inicio tabla"},
      {"xgrid_leftmove", "Click para mover margen izquierdo"},
      {"xgrid_rightmove", "Click para mover margen derecho"},
      {"xgrid_start_upper_trigger", "Trigger referencia superior de inicio de la tabla"},
      {"xgrid_start_left_trigger", "Trigger referencia izquierda de inicio de la tabla"},
      {"xgrid_stop_trigger", "Trigger referencia fin de la tabla"},
      {"xgrid_upperlimit_trigger", "Línea referencia superior (multipágina)"},
      {"xgrid_lowerlimit_trigger", "Línea referencia inferior (multipágina)"},
  };
  // Column buttons: the prefix, and the title before the column's field name.
  static const std::pair<std::string, std::string> kColumns[] = {
      {"xgrid_col_move:", "Click para mover columna"},
      {"xgrid_col_remove:", "Borrar columna"},
      {"xgrid_col_properties:", "Click para ver menu de la columna"},
  };
  // The static map holds the raw texts and CanvasText runs on each call, so its result is not
  // frozen at the first use.
  if (const auto fixed = kFixed.find(code); fixed != kFixed.end()) return CanvasText(fixed->second);
  C_LinkedModule* module = FindObject(grid_owner_by_id, table);
  for (const auto& [prefix, text] : kColumns) {
    // With start position 0, rfind tries no other place, which makes this a plain "starts with"
    // test.
    if (code.rfind(prefix, 0) != 0) continue;
    std::string title = CanvasText(text);
    // A table without a known module, or an unknown column, still gets the title, just without the
    // field name.
    const varn_linkmodule_column* column = module ? GetColumn(module, table, code.substr(prefix.size())) : nullptr;
    if (column && !column->field_name.empty()) title += "(" + column->field_name + ")";
    return title;
  }
  static const std::string kSplit = "xgrid_col_line_split_toggle:";
  if (code.rfind(kSplit, 0) == 0) {
    const varn_linkmodule_column* column = module ? GetColumn(module, table, code.substr(kSplit.size())) : nullptr;
    // Here the wording depends on the column's split_position, so unlike the buttons above an
    // unknown column yields no title and no popup.
    if (!column) return "";
    return CanvasText(column->split_position == 1 ? "Dividir filas por encima del texto"
                                                  : "Dividir filas por debajo del texto");
  }
  return "";
}

// Adds detail lines below the title already in the popup. Kinds and codes not handled here add
// nothing, which leaves the title alone.
void qmk_imagew_canvas::tooltip_summary(varn_item* doc, webui::WPopupMenu* popup, int kind, const std::string& owner,
                                        const std::string& code) {
  if (!popup) return;
  // A canvas without a document reads every value as empty; a "sel" popup then shows the error
  // line without a message and an empty current value.
  const auto document_value = [doc](const std::string& name) { return doc ? doc->get_FieldValue(name) : ""; };
  if (kind == kKindZone) {
    C_Varnex_Shared_Type_DataField* field = FindObject(fields_by_id, owner);
    if (!field) return;
    const SearchType search = SearchTypeOf(field->SearchType());
    if (code == "sel") {
      const std::string value = document_value(field->datafield);
      popup->addSeparator();
      // The check result lives in companion fields of the document: for "Importe",
      // "sysval_Importe" must be "1" to count as valid, and "sysval_txt_Importe" holds the message
      // otherwise.
      if (document_value("sysval_" + field->datafield) == "1")
        AddLine(popup, CanvasText("Estado: Campo validado"), kCheckIcon);
      else
        AddLine(popup, CanvasText("Error en campo:") + document_value("sysval_txt_" + field->datafield), kErrorIcon);
      AddLine(popup, CanvasText("Valor actual:") + ShownValue(value));
      AddSearchLine(popup, search.name, search.icon);
    } else if (code == "prps") {
      AddEngineLines(popup, *field);
      // Takes the icon by name from the properties table instead of search.icon, which belongs to
      // the "sel" popup.
      AddSearchLine(popup, search.name, PropertiesIconOf(search.name));
      AddLine(popup, CanvasText("Línea captura:") + field->CaptureLine());
      AddLine(popup, CanvasText("Ajustar zonas:") + field->AdjustZones());
      AddLine(popup, CanvasText("Permitir espacios:") + field->AllowSpaces());
      AddLine(popup, CanvasText("Permitir retorno carro:") + field->AllowCarriageReturns());
      AddLine(popup, CanvasText(".....Formato fecha:") + field->DateFormat());
    } else if (code == "ocrp" || code == "ocrp_trg_err") {
      AddEngineLines(popup, *field);
    }
    // A zone's owner is a field id, so it must not reach the trigger lookup below.
    return;
  }
  C_Varnex_Shared_OCR_Trigger* trigger = FindObject(triggers_by_id, owner);
  if (!trigger) return;
  if (kind == kKindTrigger || kind == kKindTriggerToo) {
    AddFoundLine(popup, *trigger, "Trigger NO encontrado");
  } else if (kind == kKindAnchorZone && mouse_mode == mode_anchor) {
    // The found line appears in anchor mode alone. In the grid picking modes select_tooltip_title
    // still gives a title, and the popup then holds nothing else.
    popup->addSeparator();
    AddFoundLine(popup, *trigger, "Trigger NO encontrado");
  } else if (kind == kKindTriggerProps) {
    AddFoundLine(popup, *trigger, "Trigger no encontrado");
  }
}
