// The view dialogs of "Opciones": the columns shown with their labels and search settings, the
// order of the displayed columns, and the default filter. Each edits the view in memory and
// only when accepted; then the search bar is rebuilt and the table refilled.

#include "qmk_viewdocuments_app.h"
#include "varn_docview_states.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WSuggestionPopup.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>
#include <webui/WText.h>

#include <cstdio>

namespace {

qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// The label lists offer conditions by kind of column. They hold the untranslated texts; each
// passes through Loc() before it is shown, and dlg_select_def_filter turns the chosen label back
// into a condition.
const std::vector<std::string> kEqualOnly = {"Sea igual a"};
const std::vector<std::string> kNumberLabels = {"Sea igual a", "Sea mayor o igual a", "Sea menor o igual a"};
const std::vector<std::string> kDateLabels = {"Sea igual a", "Sea mayor o igual a", "Sea menor o igual a", "Hoy",
                                              "Ayer",        "Esta semana",         "Semana anterior",     "Este mes",
                                              "Mes anterior"};
// The fallback list, for a column that is neither one of the fixed-value columns nor of a number
// or date type.
const std::vector<std::string> kTextLabels = {"Sea igual a", "Empiece por", "Contenga", "Sea nulo", "No sea nulo"};

// The whole select expression is compared, alias included, so "[qmv_users].name" alone does not
// match. A column that fails here gets its conditions by type and no user names as suggestions.
bool IsUserNameColumn(const std::string& dbname) {
  return dbname == "[qmv_users_1].name AS doc_creator_name" || dbname == "[qmv_users].name AS doc_last_editor_name" ||
         dbname == "[qmv_users_2].name AS batch_owner_name";
}

// The dialog owns the table through its widget tree, so `table` is valid only while `dialog`
// lives. Callers keep the struct until they return because they read the cells after exec() has
// ended.
struct TableDialog {
  std::unique_ptr<webui::WDialog> dialog;
  webui::WTable* table = nullptr;
};

// The dialogs' common frame: the table in a scroll area, its header row, "Aceptar" and
// "Cancelar"; Enter accepts, Escape rejects.
TableDialog Frame(const std::string& title, const std::string& name, const webui::WLength& width, int height,
                  int scroll_height, const std::vector<std::pair<std::string, int>>& headers) {
  TableDialog frame;
  frame.dialog = std::make_unique<webui::WDialog>(Loc(title));
  webui::WDialog* dialog = frame.dialog.get();
  dialog->setObjectName(name);
  dialog->setWidth(width);
  dialog->setHeight(webui::WLength(height));
  auto* layout = dialog->contents()->setLayout(std::make_unique<webui::WHBoxLayout>());
  auto* scroll = layout->addWidget(std::make_unique<webui::WScrollArea>(), 1);
  scroll->setHeight(webui::WLength(scroll_height));
  auto table = std::make_unique<webui::WTable>();
  // The raw pointer is taken before the move, since the scroll area owns the table from the next
  // line on.
  frame.table = table.get();
  scroll->setWidget(std::move(table));
  frame.table->setObjectName(name + "_table");
  frame.table->setWidth(webui::WLength("100%"));
  for (const char* style : {"table form-inline", "table-bordered"}) frame.table->addStyleClass(style);
  // Row 0 is the header, so data rows start at 1. The row loops and the limits of the move and
  // delete buttons count on this.
  frame.table->setHeaderCount(1);
  for (size_t c = 0; c < headers.size(); ++c) {
    webui::WTableCell* cell = frame.table->elementAt(0, static_cast<int>(c));
    cell->addWidget(std::make_unique<webui::WText>(Loc(headers[c].first), webui::TextFormat::Plain));
    // A width of 0 leaves the column to the browser's layout.
    if (headers[c].second > 0) cell->setWidth(webui::WLength(headers[c].second));
  }
  frame.table->rowAt(0)->setStyleClass("info");
  auto* accept = dialog->footer()->addNew<webui::WPushButton>(Loc("Aceptar"));
  accept->setObjectName("accept");
  accept->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));
  accept->clicked().connect(dialog->bindSafe([dialog] { dialog->accept(); }));
  auto* cancel = dialog->footer()->addNew<webui::WPushButton>(Loc("Cancelar"));
  cancel->setObjectName("cancel");
  cancel->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  cancel->clicked().connect(dialog->bindSafe([dialog] { dialog->reject(); }));
  dialog->contents()->enterPressed().connect(dialog->bindSafe([dialog] { dialog->accept(); }));
  dialog->contents()->escapePressed().connect(dialog->bindSafe([dialog] { dialog->reject(); }));
  return frame;
}

// Gives the cell's first widget as a W, or null when the cell is empty or holds another type. A
// second widget in a cell, such as the "down" button beside "up", cannot be reached this way.
template <typename W>
W* CellWidget(webui::WTable* table, int row, int column) {
  webui::WTableCell* cell = table->elementAt(row, column);
  return cell->count() > 0 ? dynamic_cast<W*>(cell->widget(0)) : nullptr;
}

// The table row that holds a widget, or -1.
int RowOf(webui::WWidget* widget) {
  // Climbs the parents until a table cell is met and asks it for its row. Handlers call this at
  // click time, because a row number stored when the row was built goes stale once rows are moved
  // or removed.
  for (webui::WWidget* at = widget; at; at = at->parent())
    if (auto* cell = dynamic_cast<webui::WTableCell*>(at)) return cell->row();
  return -1;
}

webui::WPushButton* IconButton(webui::WTableCell* cell, const std::string& icon, const std::string& name,
                               const std::string& tooltip = "") {
  auto button = std::make_unique<webui::WPushButton>();
  button->setIcon(webui::WLink(icon));
  button->setObjectName(name);
  button->addStyleClass("btn-sm");
  if (!tooltip.empty()) button->setToolTip(tooltip);
  return cell->addWidget(std::move(button));
}

// The column of a field combo box's text: after its first " - ", else the whole text.
std::string ColumnOfChoice(const std::string& text) {
  // "Estado - [qmv_doc_status].doc_status" has the dash at 6, so the text from 9 on is the column.
  // A bare column name, as in a filter row's first entry, has no separator and comes back whole.
  const size_t dash = text.find(" - ");
  return dash == std::string::npos ? text : text.substr(dash + 3);
}

}  // namespace

// Builds one row per view field and copies the widgets back into the view only after "Aceptar".
// The right is checked before opening and again after exec(), since it may have been lost while
// the dialog was open.
void qmk_viewdocuments_app::dlg_select_view_fields() {
  if (!qmk_require_administrator(App())) return;
  TableDialog frame =
      Frame("Seleccionar columnas", "docs_columns_dialog", webui::WLength(85, webui::LengthUnit::Percentage), 580, 400,
            {{"Visible", 0}, {"Columna", 0}, {"Mostrar como", 0}, {"Ver lista", 0}, {"Búsqueda rápida", 0}});
  webui::WTable* table = frame.table;
  const bool administrator = IsAdministrator();
  for (size_t i = 0; i < view_.view_fields.size(); ++i) {
    const view_field& field = view_.view_fields[i];
    // Field i sits in table row i + 1, below the header. The loop after exec() uses the same
    // mapping, so the order and number of view_fields must not change in between.
    const int row = static_cast<int>(i) + 1;
    auto* visible = table->elementAt(row, 0)->addNew<webui::WCheckBox>(Loc("Visible"));
    visible->setObjectName("visible");
    visible->setChecked(field.visible != 0);
    table->elementAt(row, 1)->addNew<webui::WText>(field.dbname, webui::TextFormat::Plain)->setObjectName("dbname");
    auto* label = table->elementAt(row, 2)->addNew<webui::WLineEdit>(field.viewname);
    label->setObjectName("viewname");
    label->setWidth(webui::WLength("100%"));
    label->setDisabled(!administrator);
    auto* combo = table->elementAt(row, 3)->addNew<webui::WCheckBox>();
    combo->setObjectName("combo_search");
    combo->setChecked(field.combo_search != 0);
    auto* quick = table->elementAt(row, 4)->addNew<webui::WCheckBox>();
    quick->setObjectName("quick_search");
    quick->setChecked(field.quick_search != 0);
    // The highlight marks the columns visible at opening; it does not follow the check boxes as
    // they are changed.
    if (field.visible) table->rowAt(row)->addStyleClass("warning");
  }
  if (frame.dialog->exec() != webui::DialogCode::Accepted || !qmk_require_administrator(App())) return;
  for (size_t i = 0; i < view_.view_fields.size(); ++i) {
    view_field& field = view_.view_fields[i];
    const int row = static_cast<int>(i) + 1;
    // The pointers are used without a null check because the first loop put exactly these widget
    // types in these columns of each row. Moving a column there means changing its index here.
    field.visible = CellWidget<webui::WCheckBox>(table, row, 0)->isChecked() ? 1 : 0;
    field.combo_search = CellWidget<webui::WCheckBox>(table, row, 3)->isChecked() ? 1 : 0;
    field.quick_search = CellWidget<webui::WCheckBox>(table, row, 4)->isChecked() ? 1 : 0;
    field.viewname = CellWidget<webui::WLineEdit>(table, row, 2)->text();
    // The label is held twice, in the field and in the map by column name, and both must be
    // written together.
    view_.column_labels[field.dbname] = field.viewname;
  }
  // Runs once all the flags are written, and before the search bar and the table are built again
  // from the view.
  varn_docview_reconcile_display(view_);
  prepare_search_toolbar();
  populate_current_view();
}

void qmk_viewdocuments_app::move_column_row_up(webui::WPushButton* button, webui::WTable* table) {
  const int row = RowOf(button);
  // Stops the first data row from passing above the header; it also covers the -1 of a button
  // found in no row.
  if (row <= 1) return;
  MoveColumnRow(table, row, row - 1);
}

void qmk_viewdocuments_app::move_column_row_down(webui::WPushButton* button, webui::WTable* table) {
  const int row = RowOf(button);
  // The last row has nowhere to go: with a header and four columns rowCount() is 5, and row 4
  // returns here.
  if (row < 1 || row >= table->rowCount() - 1) return;
  MoveColumnRow(table, row, row + 1);
}

void qmk_viewdocuments_app::MoveColumnRow(webui::WTable* table, int from, int to) {
  // The row is taken out whole and put back, so its widgets stay alive and the buttons keep their
  // connections. `to` counts after the removal: moving 3 to 4, the old row 4 has already slid to
  // 3, and the moved row lands below it.
  std::unique_ptr<webui::WTableRow> moved = table->removeRow(from);
  webui::WTableRow* row = table->insertRow(to, std::move(moved));
  // Clears the mark from the data rows first, so that only the row moved last is highlighted.
  for (int r = 1; r < table->rowCount(); ++r) table->rowAt(r)->removeStyleClass("success");
  row->addStyleClass("success");
}

// The table itself holds the new order while the dialog is open: the buttons move whole rows, and
// after "Aceptar" the column names are read from top to bottom.
void qmk_viewdocuments_app::dlg_sort_columns() {
  if (!qmk_require_administrator(App())) return;
  TableDialog frame = Frame("Ordenar columnas", "docs_sort_dialog", webui::WLength(80, webui::LengthUnit::Percentage),
                            680, 500, {{"Id", 0}, {"Mover", 0}, {"Título", 0}, {"Columna", 0}});
  webui::WTable* table = frame.table;
  for (size_t i = 0; i < view_.orderview_fields.size(); ++i) {
    const std::string& dbname = view_.orderview_fields[i];
    const int row = static_cast<int>(i) + 1;
    // The number is the position at opening. It travels with its row and is not recounted after a
    // move.
    table->elementAt(row, 0)->addNew<webui::WText>(std::to_string(row), webui::TextFormat::Plain);
    webui::WTableCell* move = table->elementAt(row, 1);
    webui::WPushButton* up = IconButton(move, "qmv/icons_o/16x16/arrow_up.png", "up", Loc("Mover arriba"));
    webui::WPushButton* down = IconButton(move, "qmv/icons_o/16x16/arrow_down.png", "down", Loc("Mover abajo"));
    // The slot captures the button, not the row number, which changes with each move.
    up->clicked().connect(bindSafe([this, up, table] { move_column_row_up(up, table); }));
    down->clicked().connect(bindSafe([this, down, table] { move_column_row_down(down, table); }));
    table->elementAt(row, 2)->addNew<webui::WText>(view_.Label(dbname), webui::TextFormat::Plain);
    table->elementAt(row, 3)->addNew<webui::WText>(dbname, webui::TextFormat::Plain)->setObjectName("dbname");
  }
  if (frame.dialog->exec() != webui::DialogCode::Accepted || !qmk_require_administrator(App())) return;
  std::vector<std::string> order;
  // Column 3 holds the column name that identifies the field; the label in column 2 is for display
  // and is not read back.
  for (int row = 1; row < table->rowCount(); ++row)
    if (auto* text = CellWidget<webui::WText>(table, row, 3)) order.push_back(text->text());
  view_.orderview_fields = order;
  prepare_search_toolbar();
  populate_current_view();
}

void qmk_viewdocuments_app::dlg_select_def_filter_add_field_conditions_suggestions(webui::WSuggestionPopup* popup,
                                                                                   const std::string& dbname,
                                                                                   webui::WComboBox* conditions) {
  // The popup is emptied here but the conditions are only appended to, so a caller that reuses a
  // row must clear that combo box first. An unknown column ends with no suggestions and no added
  // conditions.
  const view_field* field = find_view_field(dbname);
  popup->clearSuggestions();
  if (!field) return;
  // The named columns are tested before the type, so a status or user name column offers only
  // equality whatever its type is.
  const std::vector<std::string>* labels = &kTextLabels;
  if (dbname == "[qmv_batches_status].status" || dbname == "[qmv_doc_status].doc_status" || IsUserNameColumn(dbname))
    labels = &kEqualOnly;
  else if (varn_docview_is_equality_type(field->type))
    labels = &kNumberLabels;
  else if (field->type == 23)
    labels = &kDateLabels;
  for (const std::string& label : *labels) conditions->addItem(Loc(label));
  if (dbname == "[qmv_batches_status].status") {
    for (const std::string& state : kDocviewBatchStates) popup->addSuggestion(state, state);
  } else if (dbname == "[qmv_doc_status].doc_status") {
    for (const std::string& state : kDocviewDocumentStates) popup->addSuggestion(state, state);
  } else if (IsUserNameColumn(dbname)) {
    // This text is offered as it stands, ahead of the user names, and goes into the filter's value
    // unchanged when chosen.
    popup->addSuggestion("%varnex_user%", "%varnex_user%");
    try {
      qmk_recordset rs(App().client());
      // A failed query is thrown so that it takes the same path as an exception from the
      // recordset: it is reported, the suggestions added so far remain, and the dialog stays
      // usable.
      if (!rs.do_select("SELECT name FROM qmv_users ORDER BY name")) throw std::runtime_error(rs.last_error());
      for (; !rs.is_eof(); rs.move_next()) popup->addSuggestion(rs.get_val_string("name"), rs.get_val_string("name"));
    } catch (const std::exception& e) {
      App().ReportDbError("qmk_viewdocuments_app::dlg_select_def_filter_add_field_conditions_suggestions", "database",
                          e.what());
    }
  }
}

// Appends one filter row and wires its widgets. `field` is a column name or the placeholder text,
// and `cond` is the stored condition, not its label. The columns are fixed: 0 delete, 1 field, 2
// condition, 3 value, 4 joiner; the other filter methods read them by these numbers.
void qmk_viewdocuments_app::add_def_filter_row(webui::WTable* table, const std::string& field, const std::string& cond,
                                               const std::string& value, const std::string& andor) {
  // The count is the index of the next free row; elementAt() then enlarges the table to hold it.
  const int row = table->rowCount();
  webui::WPushButton* remove = IconButton(table->elementAt(row, 0), "qmv/icons_o/16x16/delete.png", "delete");
  remove->clicked().connect(bindSafe([this, remove, table] {
    const int at = RowOf(remove);
    // With a header, two filters and the empty row there are 4 rows: rows 1 and 2 can be deleted,
    // row 3 cannot.
    if (at < 1 || at >= table->rowCount() - 1) return;  // the empty last row stays
    // The popup goes before the row, because the map's key is the edit box that is destroyed with
    // the row.
    if (auto* edit = CellWidget<webui::WLineEdit>(table, at, 3)) filter_popups_.erase(edit);
    table->removeRow(at);
  }));
  auto* fields = table->elementAt(row, 1)->addNew<webui::WComboBox>();
  fields->setObjectName("field");
  fields->setWidth(webui::WLength("100%"));
  // The value passed in comes first, as a bare name. If the column is not among the displayed
  // ones, this entry stays selected and the filter keeps its column when the dialog is accepted.
  fields->addItem(field);
  for (const std::string& dbname : view_.orderview_fields) {
    fields->addItem(view_.Label(dbname) + " - " + dbname);
    if (dbname == field) fields->setCurrentIndex(fields->count() - 1);
  }
  auto* conditions = table->elementAt(row, 2)->addNew<webui::WComboBox>();
  conditions->setObjectName("condition");
  conditions->setWidth(webui::WLength("100%"));
  auto* edit = table->elementAt(row, 3)->addNew<webui::WLineEdit>(value);
  edit->setObjectName("value");
  edit->setWidth(webui::WLength("100%"));
  webui::WSuggestionPopup::Options options;
  options.highlightBeginTag = "<span class=\"highlight\">";
  options.highlightEndTag = "</span>";
  // The comma lets the box hold several values, with a suggestion completing the one being typed.
  options.listSeparator = ',';
  options.whitespace = " \\n";
  options.wordSeparators = "-., \"_\\n;";
  auto popup = std::make_unique<webui::WSuggestionPopup>(options);
  popup->setDropDownIconUnfiltered(true);
  popup->forEdit(edit, webui::PopupTrigger::DropDownIcon);
  webui::WSuggestionPopup* raw_popup = popup.get();
  // The map owns the popup and lets handle_def_filter_field_changed find it by its edit box. An
  // entry must not outlive that box.
  filter_popups_[edit] = std::move(popup);
  auto* joiner = table->elementAt(row, 4)->addNew<webui::WComboBox>();
  joiner->setObjectName("andor");
  joiner->setWidth(webui::WLength("100%"));
  joiner->addItem("AND");
  joiner->addItem("OR");
  // The placeholder row gets no conditions or suggestions until a field is chosen.
  if (field != Loc("<<Seleccionar campo>>")) {
    // Must come before findText(), which can only find labels already added to the combo box.
    dlg_select_def_filter_add_field_conditions_suggestions(raw_popup, field, conditions);
    std::string label;
    qmk_db::condition_to_text(App().client(), cond, label);
    conditions->setCurrentIndex(conditions->findText(label));
    joiner->setCurrentIndex(joiner->findText(andor));
  }
  fields->activated().connect(bindSafe([this, table, fields](int) { handle_def_filter_field_changed(table, fields); }));
}

void qmk_viewdocuments_app::handle_def_filter_field_changed(webui::WTable* table, webui::WComboBox* fields) {
  const int row = RowOf(fields);
  if (row < 1) return;
  auto* conditions = CellWidget<webui::WComboBox>(table, row, 2);
  auto* edit = CellWidget<webui::WLineEdit>(table, row, 3);
  if (!conditions || !edit) return;
  // Emptied first because the conditions of the new column are appended. The value box keeps its
  // text when the field changes.
  conditions->clear();
  auto popup = filter_popups_.find(edit);
  if (popup != filter_popups_.end())
    dlg_select_def_filter_add_field_conditions_suggestions(popup->second.get(), ColumnOfChoice(fields->currentText()),
                                                           conditions);
  const std::string placeholder = Loc("<<Seleccionar campo>>");
  auto* last = CellWidget<webui::WComboBox>(table, table->rowCount() - 1, 1);
  // Choosing a field in the last row adds a fresh empty one below it, so there is room for another
  // filter. A change in an earlier row finds the placeholder still last and adds nothing.
  if (last && last->currentText() != placeholder) add_def_filter_row(table, placeholder, "", "", "");
}

// Shows the view's filters as rows plus one empty row, then builds a new list from the rows and
// replaces the old one whole. Until that assignment the view's filters are untouched, so
// "Cancelar" has only the popups to drop.
void qmk_viewdocuments_app::dlg_select_def_filter() {
  if (!qmk_require_administrator(App())) return;
  TableDialog frame = Frame("Filtrar registros", "docs_filter_dialog", webui::WLength(880), 580, 400,
                            {{"#", 28}, {"Columna", 160}, {"Condición", 160}, {"Valor", 160}, {"Y/O", 90}});
  webui::WTable* table = frame.table;
  // Entries left from an earlier dialog would be keyed by edit boxes that no longer exist.
  filter_popups_.clear();
  const std::string placeholder = Loc("<<Seleccionar campo>>");
  for (const def_filter& filter : view_.def_filters)
    add_def_filter_row(table, filter.dbname, filter.cond, filter.value, filter.andor);
  add_def_filter_row(table, placeholder, "", "", "");
  const bool accepted = frame.dialog->exec() == webui::DialogCode::Accepted;
  if (!accepted || !qmk_require_administrator(App())) {
    filter_popups_.clear();
    return;
  }
  std::vector<def_filter> filters;
  for (int row = 1; row < table->rowCount(); ++row) {
    auto* fields = CellWidget<webui::WComboBox>(table, row, 1);
    // Skips the empty last row, and any other row where the placeholder is selected.
    if (!fields || fields->currentText() == placeholder) continue;
    def_filter filter;
    filter.dbname = ColumnOfChoice(fields->currentText());
    filter.cond = CellWidget<webui::WComboBox>(table, row, 2)->currentText();
    // Converts the label in place to the stored condition, which add_def_filter_row turns into a
    // label again the next time the dialog opens.
    qmk_db::text_to_condition(App().client(), filter.cond);
    filter.value = CellWidget<webui::WLineEdit>(table, row, 3)->text();
    filter.andor = CellWidget<webui::WComboBox>(table, row, 4)->currentText();
    filters.push_back(filter);
  }
  // The popups are dropped while the dialog, and with it their edit boxes, still exists; it is
  // destroyed when the method returns.
  filter_popups_.clear();
  view_.def_filters = filters;
  prepare_search_toolbar();
  populate_current_view();
}
