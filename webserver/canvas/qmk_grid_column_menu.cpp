/*
 * Builds the popup menu of one capture-table column and carries out its items through the linked
 * module. show_grid_column_menu fetches the module's column record, wraps it in a shared
 * qmk_grid_column_menu and opens the menu, whose handlers keep that object alive. Some handlers
 * send the change as an action; others write it into the record and then ask for the rows to be
 * regenerated, which is when the module is told to work with it. The canvas is refreshed only
 * after the module has handled a request.
 */
#include "qmk_grid_column_menu.h"

#include "qmk_dlg_xgrid_column_properties.h"
#include "qmk_grid_menus.h"
#include "qmk_imagew_canvas.h"
#include "qmvdlg_xgrid_mustmeetregexp.h"
#include "show_input_text_dialog.h"

#include <core/client/C_LinkedModule.h>
#include <core/xls/Cxaccfield.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webserver/dialogs/qmk_text_dialogs_hook.h>
#include <webserver/session/qmk_helpers.h>
#include <webui/WMenuItem.h>
#include <webui/WPoint.h>
#include <webui/WPopupMenu.h>

#include <cstdio>
#include <cstdlib>

namespace {

// As a match for the whole text it takes "2", "2.5", ".5" and "-1.25", but neither "2." nor a
// decimal comma.
constexpr const char* kDecimalPattern = "[+-]?\\d*\\.?\\d+";
constexpr const char* kCheckUser = "check_user.png";

// An empty name stays empty, so an item without an icon does not get the bare folder as its path.
std::string Icon(const std::string& name) { return name.empty() ? name : "qmv/icons_o/16x16/" + name; }

// Fills the input dialogs with four decimals: 2.5 becomes "2.5000", which kDecimalPattern accepts.
std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.04f", value);
  return text;
}

}  // namespace

int show_grid_column_menu(C_LinkedModule* module, int image_x, int image_y, const std::string& table,
                          const std::string& column, int x, int y, qmk_imagew_canvas* canvas) {
  // A menu still open is hidden before it is destroyed, and its handlers go with it.
  if (canvas->column_menu) {
    canvas->column_menu->hide();
    canvas->column_menu.reset();
  }
  canvas->column_menu = std::make_unique<webui::WPopupMenu>();
  canvas->column_menu->setObjectName("xgrid_column_menu");
  varn_linkmodule_column* record = canvas->GetColumn(module, table, column);
  // Without a record the new menu stays empty on the canvas and is not opened.
  if (!record) return 0;
  // Must be a shared_ptr, since Build calls shared_from_this. This local one ends with the
  // function; after that the copies inside the item handlers hold the object.
  auto items = std::make_shared<qmk_grid_column_menu>(module, canvas, record, table, column);
  items->Build(*canvas->column_menu, image_x, image_y);
  canvas->column_menu->popup(webui::WPoint(x, y));
  canvas->column_menu->aboutToHide().connect([canvas] { grid_menu_closed(canvas); });
  return 0;
}

// Asks with the canvas's current page as well as the index, so the answer is for the page on show.
varn_linkmodule_column* get_grid_column_by_index(const std::string& table, qmk_imagew_canvas* canvas, int index,
                                                 C_LinkedModule* module) {
  varn_linkmodule_action action;
  action.object_id = table;
  action.code = "xgrid_getcolumn_by_idx";
  action.argument1 = std::to_string(index);
  action.page = canvas->page_number;
  if (!qmk_imagew_canvas::SendAction(module, action)) return nullptr;
  // The module returns the record's address as a number in param. It is the module's own record:
  // the caller may edit it but must not delete it.
  return reinterpret_cast<varn_linkmodule_column*>(action.param);
}

// The module, canvas and record are borrowed as plain pointers and must outlive the menu; the
// table and column ids are held by value.
qmk_grid_column_menu::qmk_grid_column_menu(C_LinkedModule* module, qmk_imagew_canvas* canvas,
                                           varn_linkmodule_column* record, std::string table, std::string column)
    : module_(module), canvas_(canvas), record_(record), table_(std::move(table)), column_(std::move(column)) {}

// Adds an item that runs a handler without arguments. The caption goes through CanvasText, so
// captions holding data of the record are added by other means.
void qmk_grid_column_menu::AddItem(webui::WPopupMenu& menu, const std::string& icon, const std::string& caption,
                                   void (qmk_grid_column_menu::*handler)()) {
  auto self = shared_from_this();
  menu.addItem(Icon(icon), CanvasText(caption))->triggered().connect([self, handler](webui::WMenuItem*) {
    auto keep = self;  // the menu may go while a dialog of the handler runs
    ((*keep).*handler)();
  });
}

// The clicked point is turned into millimetres now and stored, because SplitColumn runs later and
// gets no point of its own. If the conversion fails, both coordinates are set to 0.
void qmk_grid_column_menu::Build(webui::WPopupMenu& menu, int image_x, int image_y) {
  if (!canvas_->PixToMMNoZoom(image_x, image_y, split_x_mm_, split_y_mm_)) split_x_mm_ = split_y_mm_ = 0;
  const varn_linkmodule_column& r = *record_;
  // The field's name serves as a disabled heading and is shown untranslated, as it is data.
  if (!r.field_name.empty()) {
    menu.addItem(r.field_name)->setDisabled(true);
    menu.addSeparator();
  }
  AddItem(menu, "arrow_through.png", "Dividir columna aquí", &qmk_grid_column_menu::SplitColumn);
  menu.addSeparator();
  AddItem(menu, "delete.png", "Borrar columna", &qmk_grid_column_menu::DeleteColumn);
  menu.addSeparator();
  AddRowSplitItems(menu);
  // The caption ends with the expression in force, so a master line of "^Total" shows as
  // "(^Total)" after the text. Only the fixed part is translated, which is why this item is not
  // added through AddItem.
  const bool has_master = !r.master_line.empty();
  auto self = shared_from_this();
  const std::string master_caption =
      CanvasText("Buscar linea maestra para esta columna") + (has_master ? " (" + r.master_line + ")" : "");
  menu.addItem(Icon(has_master ? "check.png" : "table_selection_row.png"), master_caption)
      ->triggered()
      .connect([self](webui::WMenuItem*) {
        auto keep = self;
        keep->EditMasterLine();
      });
  menu.addSeparator();
  AddItem(menu, r.advanced_ocr ? kCheckUser : "", "Lectura OCR avanzada", &qmk_grid_column_menu::SwitchAdvancedOcr);
  // The parameters are offered only while advanced reading is on. The record is read when the menu
  // is built, so a switch shows at the next opening.
  if (r.advanced_ocr)
    AddItem(menu, "gearwheels.png", "Parámetros lectura OCR avanzada",
            &qmk_grid_column_menu::OpenAdvancedOcrParameters);
  menu.addSeparator();
  // An empty field name means that the column feeds no field, and the item is then marked as the
  // present choice.
  AddItem(menu, r.field_name.empty() ? kCheckUser : "", "No leer valores de esta columna",
          &qmk_grid_column_menu::ReadNoValues);
  AddSendToMenu(menu);
}

// While the column does not split rows, the only item here starts it. Once it does, the same
// caption stops it and the finer choices follow.
void qmk_grid_column_menu::AddRowSplitItems(webui::WPopupMenu& menu) {
  const varn_linkmodule_column& r = *record_;
  const char* caption = "Dividir filas en base a los valores de esta columna";
  if (!r.split_by_values) {
    AddItem(menu, "spreadsheed_row.png", caption, &qmk_grid_column_menu::StartSplittingByValues);
    return;
  }
  AddItem(menu, "table_selection_all.png", caption, &qmk_grid_column_menu::StopSplittingByValues);
  AddItem(menu, "split_row_over.png", "Dividir filas por encima del texto", &qmk_grid_column_menu::SplitAbove);
  AddItem(menu, "split_row_under.png", "Dividir filas por debajo del texto", &qmk_grid_column_menu::SplitBelow);
  AddItem(menu, r.split_at_line_breaks ? kCheckUser : "line_break.png", "Dividir filas en los retornos de carro",
          &qmk_grid_column_menu::SplitAtLineBreaks);
  AddItem(menu, r.fixed_rows ? kCheckUser : "", "Usar filas de tamaño fijo", &qmk_grid_column_menu::UseFixedRows);
  AddItem(menu, "formula.png", "Debe cumplir una expresión regular", &qmk_grid_column_menu::MustMeetExpression);
}

// Fields the table reads from the page; automatic fields and those a default fills are not.
bool qmk_grid_column_menu::IsOffered(const Cxaccfield& field) {
  return !field.IsFieldAuto() && field.IsFieldFromImage();
}

// Lists the fields the column can feed. The one it feeds now gets the check mark and no handler,
// so choosing it again sends nothing; its name also completes the submenu's caption. Null entries
// are skipped, and without a field list the submenu is empty.
void qmk_grid_column_menu::AddSendToMenu(webui::WPopupMenu& menu) {
  auto fields = std::make_unique<webui::WPopupMenu>();
  fields->setObjectName("xgrid_column_sendto");
  std::string current;
  auto self = shared_from_this();
  if (record_->table_fields) {
    for (const Cxaccfield* field : *record_->table_fields) {
      if (!field || !IsOffered(*field)) continue;
      webui::WMenuItem* item = fields->addItem(qmk_fill_text(CanvasText("Enviar a: %s"), {field->name}));
      if (field->name == record_->field_name) {
        item->setIcon(Icon(kCheckUser));
        // Stays empty when the column's field is not among those offered; the submenu then has no
        // mark and no name in its caption.
        current = field->name;
        continue;
      }
      // The name is copied into the handler, which therefore does not depend on the field object
      // when it runs.
      const std::string name = field->name;
      item->triggered().connect([self, name](webui::WMenuItem*) {
        auto keep = self;
        keep->SendTo(name);
      });
    }
  }
  menu.addMenu(current.empty() ? std::string() : Icon(kCheckUser), qmk_fill_text(CanvasText("Enviar a: %s"), {current}),
               std::move(fields));
}

// ---- sending ----

bool qmk_grid_column_menu::Send(const std::string& code, bool with_column, bool with_page,
                                const std::string& argument2) {
  // Parts not asked for keep the action's initial values, and argument2 is set in each case.
  // SplitColumn builds its own action because it also needs the point in millimetres.
  varn_linkmodule_action action;
  action.object_id = table_;
  action.code = code;
  if (with_column) action.argument1 = column_;
  action.argument2 = argument2;
  if (with_page) action.page = canvas_->page_number;
  return qmk_imagew_canvas::SendAction(module_, action);
}

// The request names the table alone, without column or page.
bool qmk_grid_column_menu::RegenerateRows() { return Send("xgrid_rowsregen", false, false); }

void qmk_grid_column_menu::RegenerateAndRefresh() {
  if (RegenerateRows()) grid_table_refresh(canvas_);
}

// ---- the items ----

void qmk_grid_column_menu::SplitColumn() {
  // Sends the point stored by Build, not the pointer's place at the time of the choice.
  varn_linkmodule_action action;
  action.object_id = table_;
  action.code = "xgrid_splitcolumn";
  action.argument1 = column_;
  action.x_mm = split_x_mm_;
  action.y_mm = split_y_mm_;
  action.page = canvas_->page_number;
  if (qmk_imagew_canvas::SendAction(module_, action)) grid_table_refresh(canvas_);
}

void qmk_grid_column_menu::DeleteColumn() {
  if (Send("xgrid_deletecolumn", true, true)) grid_table_refresh(canvas_);
}

void qmk_grid_column_menu::StopSplittingByValues() {
  if (Send("xgrid_resetmaster", false, false)) grid_table_refresh(canvas_);
}

// StopSplittingByValues turns splitting off with this same reset, so the flag is written after it.
// The flag is set and the rows regenerated even if the module did not handle the reset.
void qmk_grid_column_menu::StartSplittingByValues() {
  if (Send("xgrid_resetmaster", false, false)) grid_table_refresh(canvas_);
  record_->split_by_values = 1;
  RegenerateAndRefresh();
}

// Position 1 puts the split above the text, and SplitBelow writes 0. The change reaches the module
// through its record, so regenerating the rows is enough.
void qmk_grid_column_menu::SplitAbove() {
  record_->split_position = 1;
  RegenerateAndRefresh();
}

void qmk_grid_column_menu::SplitBelow() {
  record_->split_position = 0;
  RegenerateAndRefresh();
}

// The rows are regenerated whether the dialog was accepted or not.
void qmk_grid_column_menu::SplitAtLineBreaks() {
  // An accepted "2.5" stores 2.5 and sets the flag to 1, while "0" stores 0 and clears it. A
  // cancelled dialog leaves both as they were.
  std::string value = Decimal(record_->row_separation);
  if (show_input_text_dialog(CanvasText("Detectar retornos de carro"),
                             CanvasText("Separación mínima en mm entre filas:"),
                             CanvasText("Fijar a 0 para desactivar"), value, kDecimalPattern)) {
    record_->row_separation = std::atof(value.c_str());
    record_->split_at_line_breaks = record_->row_separation != 0 ? 1 : 0;
  }
  RegenerateAndRefresh();
}

// The rows are regenerated whether the dialog was accepted or not; 0 rows switches fixed
// rows off and keeps the size and count.
void qmk_grid_column_menu::UseFixedRows() {
  // Accepting size "4.5" and count "20" sets fixed_rows to 1, the size to 4.5 and the rows to 20.
  std::string size = Decimal(record_->fixed_row_size), count = std::to_string(record_->rows_to_read);
  if (show_input_two_texts_dialog(CanvasText("Tamaño filas"), CanvasText("Tamaño fijo de filas:"), CanvasText("mm"),
                                  size, CanvasText("Número de filas a leer:"), CanvasText("Fijar a 0 para desactivar"),
                                  kDecimalPattern, "^\\d+$", count)) {
    const int rows = std::atoi(count.c_str());
    if (rows != 0) {
      record_->fixed_rows = 1;
      record_->fixed_row_size = static_cast<float>(std::atof(size.c_str()));
      record_->rows_to_read = rows;
    } else {
      record_->fixed_rows = 0;
    }
  }
  RegenerateAndRefresh();
}

// Reads the table's present expression, lets the user edit it and writes it back. Nothing is
// changed if the module does not answer or the dialog is cancelled.
void qmk_grid_column_menu::MustMeetExpression() {
  varn_linkmodule_action action;
  action.object_id = table_;
  action.code = "xgrid_get_regexpcfg";
  action.page = canvas_->page_number;
  if (!qmk_imagew_canvas::SendAction(module_, action)) return;
  qmvdlg_xgrid_mustmeetregexp dialog(CanvasText("Expresión regular"));
  // The question returns the expression in reply and the flags in arguments 1 to 3; an empty flag
  // reads as 0.
  dialog.regexp = action.reply;
  dialog.ifnotfounddelete = std::atoi(action.argument1.c_str());
  dialog.ifnotfoundignore = std::atoi(action.argument2.c_str());
  dialog.fullline = std::atoi(action.argument3.c_str());
  if (!dialog.ShowDialog()) return;
  const auto flag = [](int value) { return std::string(value ? "1" : "0"); };
  action.code = "xgrid_set_regexpcfg";
  action.argument1 = dialog.regexp;
  action.argument2 = flag(dialog.ifnotfounddelete);
  action.argument3 = flag(dialog.ifnotfoundignore);
  action.argument4 = flag(dialog.fullline);
  if (!qmk_imagew_canvas::SendAction(module_, action)) return;
  // The rows of this menu's table, whichever table the canvas has selected.
  RegenerateAndRefresh();
}

void qmk_grid_column_menu::EditMasterLine() {
  // Edits a copy, so cancelling leaves the record alone. An accepted empty expression leaves the
  // column without a master line, which is what Build tests.
  std::string expression = record_->master_line;
  if (!qmk_show_regexp_editor(CanvasText("Expresión regular"), expression)) return;
  record_->master_line = expression;
  RegenerateAndRefresh();
}

void qmk_grid_column_menu::SwitchAdvancedOcr() {
  // Sends the opposite of the state in the record, "0" when on and "1" when off, and leaves the
  // record itself to the module.
  if (Send("xgrid_column_adv_OCR", true, true, record_->advanced_ocr ? "0" : "1")) grid_table_refresh(canvas_);
}

// The dialog asks the module for the column's cells itself and edits the record's OCR
// settings in place; the module then reads the rows again.
void qmk_grid_column_menu::OpenAdvancedOcrParameters() {
  qmk_dlg_xgrid_column_properties dialog(CanvasText("Propiedades zona de captura"));
  if (!dialog.PrepareCrops(module_, table_, column_, canvas_->page_number)) return;
  // Points into the module's record, so changes made in the dialog are already there when it
  // closes. For that reason ShowDialog's result is not looked at and the rows are regenerated
  // either way.
  dialog.area_info = &record_->ocr;
  dialog.page_hocr = canvas_->page_words.get();
  dialog.current_batch = canvas_->batch;
  dialog.ShowDialog();
  RegenerateAndRefresh();
}

void qmk_grid_column_menu::ReadNoValues() {
  // The same request as SendTo with an empty field name, which detaches the column from its field.
  if (Send("xgrid_columnsendto", true, true, "")) grid_table_refresh(canvas_);
}

void qmk_grid_column_menu::SendTo(const std::string& field) {
  if (Send("xgrid_columnsendto", true, true, field)) grid_table_refresh(canvas_);
}
