/*
 * Builds a modal dialog that edits one grid column at a time in a table of label, global setting
 * and override for the canvas document's type. ShowDialog collects the column records from the
 * linked module into `columns`, and PopulateColumnTable then rebuilds the rows for the column
 * chosen in the combo. Global edits write straight into the module's record and then call
 * StoreGlobal, while override edits travel as key and value through SetTypeField_Override. The
 * dialog holds no pending copy of the settings, so closing it undoes nothing. The caller sets
 * linked_module and canvas before ShowDialog, because the columns are read there.
 */
#include "qmk_dlg_xgrid_column_config.h"

#include "XgridColumnConfigChoices.h"
#include "qmk_imagew_canvas.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_user_field_info.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webui/WApplication.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WCssDecorationStyle.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WSuggestionPopup.h>
#include <webui/WTable.h>
#include <webui/WTableColumn.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
// The type id is appended to this prefix; changing the prefix would lose the column choices
// already saved for users.
constexpr const char* kLastColumnKey = "/qmk_dlg_xgrid_column_config/last_fld/";
constexpr const char* kNestedClasses = "table form-inline table-hover table-condensed table-striped";
// The first pattern matches text with at least one non-blank character, so three spaces fail it;
// the second matches empty text.
constexpr const char* kExpressionTip = "ex: ^(?!\\s*$).+ means is not null, ex: ^$ means is null";
constexpr const char* kDefaultTip = "%constant value or field name or grid.column name";

const webui::WLength kFull(100, webui::LengthUnit::Percentage);

// Plain format shows a translation containing < or & literally instead of parsing it as markup.
void AddLabel(webui::WTable* table, int row, const std::string& text) {
  webui::WTableCell* cell = table->elementAt(row, 0);
  cell->addNew<webui::WText>(text, webui::TextFormat::Plain);
  cell->decorationStyle().setBackgroundColor(webui::WColor(255, 250, 205));
}

webui::WTable* AddNestedTable(webui::WTableCell* cell) {
  auto* table = cell->addNew<webui::WTable>();
  table->setStyleClass(kNestedClasses);
  return table;
}

}  // namespace

// The batch is stored, not owned, and may be null: then no column combo is built and the table
// shows just its header.
qmk_dlg_xgrid_column_config::qmk_dlg_xgrid_column_config(const std::string& window_title, C_Varnex_Batch* batch)
    : webui::WDialog(window_title), batch(batch) {
  setObjectName("column_config");
}

qmk_dlg_xgrid_column_config::~qmk_dlg_xgrid_column_config() = default;

std::string qmk_dlg_xgrid_column_config::tr(const std::string& text) const { return qmk_loc_current(text); }

// The lambda captures nothing, so signal handlers can keep copies of it without depending on this
// object.
Translate qmk_dlg_xgrid_column_config::Translator() const {
  return [](const std::string& text) { return qmk_loc_current(text); };
}

std::string qmk_dlg_xgrid_column_config::TypeId() const {
  return canvas && canvas->document ? canvas->document->get_FieldValue("shared_type_id", "") : std::string();
}

// Loads the type anew on each call. Without an id, session or job, or when loading fails, the
// result is empty and the override column's header stays blank.
std::string qmk_dlg_xgrid_column_config::TypeName(const std::string& type_id) const {
  qmk_app* app = qmk_app::instance();
  if (type_id.empty() || !app || !batch || !batch->GetJob()) return "";
  C_Varnex_Shared_Type type(app->client());
  return type.Load(*batch->GetJob(), type_id) ? type.GetTypeName() : std::string();
}

// An empty type id gives the bare prefix, so documents without a type share one remembered column.
std::string qmk_dlg_xgrid_column_config::LastColumnKey(const std::string& type_id) const {
  return kLastColumnKey + type_id;
}

// Asks the module for the record at a zero-based index, for the canvas page or page 0 without a
// canvas. The address comes back in param, hence the cast. Null marks the end for the loops that
// count upwards. The dialog writes through the pointer but never deletes the record.
varn_linkmodule_column* qmk_dlg_xgrid_column_config::ColumnAt(int index) {
  varn_linkmodule_action action;
  action.code = "xgrid_getcolumn_by_idx";
  action.argument1 = std::to_string(index);
  action.page = canvas ? canvas->page_number : 0;
  if (!qmk_imagew_canvas::SendAction(linked_module, action)) return nullptr;
  return reinterpret_cast<varn_linkmodule_column*>(action.param);
}

std::vector<std::string> qmk_dlg_xgrid_column_config::ColumnNames() {
  std::vector<std::string> names;
  // The first null ends the loop. Unnamed columns are skipped while counting goes on past them,
  // and each step costs one module action.
  for (int index = 0; varn_linkmodule_column* column = ColumnAt(index); ++index)
    if (!column->settings.name.empty()) names.push_back(column->settings.name);
  return names;
}

bool qmk_dlg_xgrid_column_config::ShowDialog() {
  CNFLogAv log(kTraceModule, "qmk_dlg_xgrid_column_config::ShowDialog");
  auto top = std::make_unique<webui::WContainerWidget>();
  auto body = std::make_unique<webui::WContainerWidget>();
  auto layout = std::make_unique<webui::WVBoxLayout>();
  auto scroll = std::make_unique<webui::WScrollArea>();
  contents()->addStyleClass("p-0");
  close_button = footer()->addNew<webui::WPushButton>(tr("Cerrar"));
  close_button->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));
  close_button->setObjectName("column_config_close");
  close_button->clicked().connect([this] { handleOk(); });
  contents()->enterPressed().connect([this] { handleOk(); });

  // Without a job column_combo stays null, which PopulateColumnTable treats as an empty choice.
  if (batch && batch->GetJob()) {
    top->addNew<webui::WText>(tr("Seleccione columna"))->addStyleClass("h4");
    column_combo = top->addNew<webui::WComboBox>();
    column_combo->setObjectName("column_config_column");
    for (int index = 0; varn_linkmodule_column* column = ColumnAt(index); ++index) {
      // A repeated name is listed once but its map entry is overwritten: with two columns called
      // Total, the single item edits the second one's record.
      if (!columns.count(column->settings.name)) column_combo->addItem(column->settings.name);
      columns[column->settings.name] = column;
    }
    if (columns.empty()) column_combo->addItem("no columns found");
    qmk_app* app = qmk_app::instance();
    // The remembered name is used only if the grid still has such a column. This must precede
    // PopulateColumnTable, which saves the current choice over the remembered one.
    if (canvas && canvas->document && app && app->has_user()) {
      const std::string last = app->user().get_param_value(LastColumnKey(TypeId()), "");
      if (!last.empty() && columns.count(last)) column_combo->setCurrentIndex(column_combo->findText(last));
    }
    column_combo->changed().connect([this] { PopulateColumnTable(); });
  }
  auto table = std::make_unique<webui::WTable>();
  // The raw pointer is taken before ownership moves to the scroll area; the table object stays
  // where it is, so later rebuilds can use the pointer.
  column_table = table.get();
  column_table->setHeaderCount(1);
  column_table->setStyleClass("table form-inline table-bordered table-hover table-condensed table-striped");
  column_table->setObjectName("column_config_table");
  PopulateColumnTable();

  setWidth(webui::WLength(840));
  scroll->setHeight(webui::WLength(450));
  scroll->setWidth(kFull);
  scroll->setWidget(std::move(table));
  body->addWidget(std::move(scroll));
  layout->addWidget(std::move(top), 0);
  layout->addWidget(std::move(body), 0);
  contents()->setLayout(std::move(layout));
  // Edits have been applied by the time exec returns, so the result tells how the dialog was
  // closed, not whether anything changed.
  return exec() == webui::DialogCode::Accepted;
}

// Pending events are processed first, so that a field change still queued reaches its handler
// before the dialog closes.
void qmk_dlg_xgrid_column_config::handleOk() {
  CNFLogAv log(kTraceModule, "qmk_dlg_xgrid_column_config::handleOk");
  if (qmk_app* app = qmk_app::instance()) app->processEvents();
  accept();
}

// Runs at opening, when another column is chosen and after either type combo changes, since the
// type decides whether the nested custom rows exist.
void qmk_dlg_xgrid_column_config::PopulateColumnTable() {
  // This removes the widgets of the previous build, so no pointer to an old row may be used
  // afterwards.
  column_table->clear();
  // The popups are owned outside the table and need their own clearing, or each rebuild would
  // leave the old ones behind.
  suggestions_.clear();
  const std::string chosen = column_combo ? column_combo->currentText() : std::string();
  // Handlers copy this structure, so an edit goes to the column and type its row was built for.
  Build build{nullptr, TypeId(), chosen};
  qmk_app* app = qmk_app::instance();
  if (app && app->has_user()) app->user().set_param(LastColumnKey(build.type_id), chosen);
  const std::pair<std::string, double> headers[] = {
      {tr("Columna"), 20}, {tr("Global"), 40}, {TypeName(build.type_id), 40}};
  for (int c = 0; c < 3; ++c) {
    column_table->elementAt(0, c)->addNew<webui::WText>(headers[c].first, webui::TextFormat::Plain);
    column_table->columnAt(c)->setWidth(webui::WLength(headers[c].second, webui::LengthUnit::Percentage));
  }
  // A name without a record, such as the empty choice, stops here with the header already in
  // place.
  const auto found = columns.find(chosen);
  if (found == columns.end()) return;
  build.record = found->second;
  // A reference, not a copy: the field addresses handed to AddTextRow point into the module's own
  // record.
  Cxaccfield& r = build.record->settings;
  AddTextRow(1, "Descripción", &r.description, "description", build, "", "", false);
  AddTypeRow(2, build);
  AddTextRow(3, "Eliminar cadenas", &r.remove_string, "remove_string", build, "remove string 1|remove string 2|....",
             "remove string 1|remove string 2|<default>", false);
  AddCarriageReturnRow(4, build);
  const std::string default_tip = std::string("<default> means global value|");
  AddTextRow(5, "Eliminar registro si no cumple la RegExp", &r.deleterow_regexpNotFound, "deleterow_regexpNotFound",
             build, kExpressionTip, default_tip + kExpressionTip, false);
  AddTextRow(6, "Eliminar registro si cumple la RegExp", &r.deleterow_regexpFound, "deleterow_regexpFound", build,
             kExpressionTip, default_tip + kExpressionTip, false);
  // Automatic fields get no default value row; as it is the last one, leaving it out makes no gap.
  if (!r.IsFieldAuto())
    AddTextRow(7, "Valor por defecto", &r.default_value, "field_default", build, kDefaultTip, default_tip + kDefaultTip,
               true);
}

// The action carries neither column nor value, so the record must be changed before this call; the
// handlers assign first and store second.
void qmk_dlg_xgrid_column_config::StoreGlobal() {
  varn_linkmodule_action action;
  action.code = "xgrid_rowsregen";
  qmk_imagew_canvas::SendAction(linked_module, action);
}

// The key names the override in the module and also forms the object names: remove_string gives
// column_config_remove_string and column_config_remove_string_override. The global line writes
// through `global`, which must therefore stay valid as long as the row.
void qmk_dlg_xgrid_column_config::AddTextRow(int row, const char* label, std::string* global, const char* key,
                                             const Build& build, const std::string& global_tip,
                                             const std::string& override_tip, bool default_suggestions) {
  AddLabel(column_table, row, tr(label));
  const std::string name = std::string("column_config_") + key;
  webui::WLineEdit* own = AddLine(column_table->elementAt(row, 1), *global, name, global_tip);
  own->changed().connect([this, own, global, build] {
    *global = own->text();
    StoreGlobal();
  });
  webui::WLineEdit* over =
      AddLine(column_table->elementAt(row, 2), GetTypeField_Override(build.type_id, build.column, key, "<default>"),
              name + "_override", override_tip);
  const std::string k = key;
  over->changed().connect(
      [this, over, k, build] { SetTypeField_Override(build.type_id, build.column, k, over->text()); });
  if (!default_suggestions) return;
  AddDefaultValueSuggestions(own);
  AddDefaultValueSuggestions(over);
}

// The combos show translated names while the record and the module hold keys, so text is converted
// in both directions. Each side gets its nested rows from its own type, independently of the
// other.
void qmk_dlg_xgrid_column_config::AddTypeRow(int row, const Build& build) {
  using namespace xgrid_column_config;
  const Translate t = Translator();
  Cxaccfield& r = build.record->settings;
  AddLabel(column_table, row, tr("Tipo"));
  webui::WTableCell* own_cell = column_table->elementAt(row, 1);
  webui::WComboBox* own = AddChoice(own_cell, TypeItems(t), TypeText(r.type, t), "column_config_type");
  own->changed().connect([this, own, build, t] {
    const std::string key = TypeKey(own->currentText(), t);
    // A text without a matching key leaves the present type in place.
    if (!key.empty()) build.record->settings.type = key;
    StoreGlobal();
    // Kept last, because the rebuild removes the very combo this handler reads from.
    PopulateColumnTable();
  });
  if (r.type == "custom") AddCustomRows(own_cell, build, true);

  std::vector<std::string> items = TypeItems(t);
  items.push_back(kDefault);
  const std::string answer = GetTypeField_Override(build.type_id, build.column, "type", kDefault);
  // An answer that is no type and not "<default>" shows the column's own type.
  std::string shown = answer == kDefault ? answer : TypeText(answer, t);
  if (shown.empty()) shown = TypeText(r.type, t);
  webui::WTableCell* over_cell = column_table->elementAt(row, 2);
  webui::WComboBox* over = AddChoice(over_cell, items, shown, "column_config_type_override");
  over->changed().connect([this, over, build, t] {
    const std::string key = TypeKey(over->currentText(), t);
    // A text with no key is sent as it stands, which is how <default> can reach the module.
    SetTypeField_Override(build.type_id, build.column, "type", key.empty() ? over->currentText() : key);
    PopulateColumnTable();
  });
  // The raw answer decides, not the text shown: a column whose own type is custom gets no nested
  // override rows while the override is <default>.
  if (answer == "custom") AddCustomRows(over_cell, build, false);
}

// Row 0 is the read-only choice and is filled on the global side alone; function and parameters
// keep rows 1 and 2 on both sides.
void qmk_dlg_xgrid_column_config::AddCustomRows(webui::WTableCell* cell, const Build& build, bool global) {
  const Translate t = Translator();
  Cxaccfield& r = build.record->settings;
  webui::WTable* nested = AddNestedTable(cell);
  const std::string suffix = global ? "" : "_override";
  if (global) {
    nested->elementAt(0, 0)->addNew<webui::WText>(tr("Solo lectura"), webui::TextFormat::Plain);
    // Only the stored flag 0 shows No; an empty or any other value shows Si.
    webui::WComboBox* readonly = AddChoice(nested->elementAt(0, 1), {tr("Si"), tr("No")},
                                           tr(r.readonly == "0" ? "No" : "Si"), "column_config_readonly");
    readonly->changed().connect([this, readonly, build, t] {
      build.record->settings.readonly =
          xgrid_column_config::ReadOnlyFlag(readonly->currentText(), build.record->settings.readonly, t);
      StoreGlobal();
    });
  }
  nested->elementAt(1, 0)->addNew<webui::WText>(tr("Función"), webui::TextFormat::Plain);
  // For an override, the column's own function is passed as the default answer; the parameters
  // below follow the same pattern.
  const std::string function =
      global ? r.custom_function
             : GetTypeField_Override(build.type_id, build.column, "custom_function", r.custom_function);
  // Created empty and filled next; the selection is looked up by text, so it has to wait until the
  // items exist.
  webui::WComboBox* functions = AddChoice(nested->elementAt(1, 1), {}, "", "column_config_function" + suffix);
  AddColumnFunctions(functions);
  functions->setCurrentIndex(functions->findText(function));
  nested->elementAt(2, 0)->addNew<webui::WText>(tr("Parámetros"), webui::TextFormat::Plain);
  const std::string parameters =
      global ? r.custom_parameters
             : GetTypeField_Override(build.type_id, build.column, "custom_parameters", r.custom_parameters);
  webui::WLineEdit* line = AddLine(nested->elementAt(2, 1), parameters, "column_config_parameters" + suffix, "");
  AddColumnNameSuggestions(line);
  if (global) {
    functions->changed().connect([this, functions, build] {
      build.record->settings.custom_function = functions->currentText();
      StoreGlobal();
    });
    line->changed().connect([this, line, build] {
      build.record->settings.custom_parameters = line->text();
      StoreGlobal();
    });
    return;
  }
  functions->changed().connect([this, functions, build] {
    SetTypeField_Override(build.type_id, build.column, "custom_function", functions->currentText());
  });
  line->changed().connect(
      [this, line, build] { SetTypeField_Override(build.type_id, build.column, "custom_parameters", line->text()); });
}

// The global side has two states and the override three, with <default> added, so each side uses
// its own pair of conversion functions.
void qmk_dlg_xgrid_column_config::AddCarriageReturnRow(int row, const Build& build) {
  using namespace xgrid_column_config;
  const Translate t = Translator();
  AddLabel(column_table, row, tr("Eliminar retornos de carro"));
  webui::WComboBox* own =
      AddChoice(column_table->elementAt(row, 1), {tr("Si"), tr("No")},
                CarriageReturnText(build.record->settings.delete_carriagereturn, t), "column_config_carriagereturn");
  own->changed().connect([this, own, build, t] {
    build.record->settings.delete_carriagereturn = CarriageReturnFlag(own->currentText(), t);
    StoreGlobal();
  });
  const std::string answer = GetTypeField_Override(build.type_id, build.column, "delete_carriagereturn", kDefault);
  webui::WComboBox* over = AddChoice(column_table->elementAt(row, 2), {tr("Si"), tr("No"), kDefault},
                                     CarriageReturnOverrideText(answer, t), "column_config_carriagereturn_override");
  over->changed().connect([this, over, build, t] {
    SetTypeField_Override(build.type_id, build.column, "delete_carriagereturn",
                          CarriageReturnOverrideFlag(over->currentText(), t));
  });
}

// The selection is found by shown text, so `value` must be in the same translated form as `items`;
// a raw key would not match.
webui::WComboBox* qmk_dlg_xgrid_column_config::AddChoice(webui::WTableCell* cell, const std::vector<std::string>& items,
                                                         const std::string& value, const std::string& name) {
  auto* choice = cell->addNew<webui::WComboBox>();
  for (const std::string& item : items) choice->addItem(item);
  choice->setCurrentIndex(choice->findText(value));
  choice->setWidth(kFull);
  choice->setObjectName(name);
  return choice;
}

webui::WLineEdit* qmk_dlg_xgrid_column_config::AddLine(webui::WTableCell* cell, const std::string& text,
                                                       const std::string& name, const std::string& tip) {
  auto* line = cell->addNew<webui::WLineEdit>(text);
  line->setWidth(kFull);
  line->setObjectName(name);
  if (!tip.empty()) line->setToolTip(tip);
  return line;
}

// The default is sent to the module, not applied here: a failed action or a zero param returns an
// empty string instead of default_value. A caller that needs a fallback must test for that.
std::string qmk_dlg_xgrid_column_config::GetTypeField_Override(const std::string& type_id, const std::string& column,
                                                               const std::string& key,
                                                               const std::string& default_value) {
  varn_linkmodule_action action;
  action.code = "xgrid_GetTypeField_Override";
  action.argument1 = type_id, action.argument2 = column, action.argument3 = key, action.argument4 = default_value;
  if (!qmk_imagew_canvas::SendAction(linked_module, action) || !action.param) return "";
  return action.reply2;
}

// Nothing is remembered in the dialog, so the next rebuild asks the module again for the value.
// False means the action failed.
bool qmk_dlg_xgrid_column_config::SetTypeField_Override(const std::string& type_id, const std::string& column,
                                                        const std::string& key, const std::string& value) {
  varn_linkmodule_action action;
  action.code = "xgrid_SetTypeField_Override";
  action.argument1 = type_id, action.argument2 = column, action.argument3 = key, action.argument4 = value;
  return qmk_imagew_canvas::SendAction(linked_module, action);
}

// Appends without clearing, so the combo has to arrive empty, as it does from AddCustomRows.
void qmk_dlg_xgrid_column_config::AddColumnFunctions(webui::WComboBox* choice) {
  for (const std::string& function : xgrid_column_config::Functions()) choice->addItem(function);
}

// The popup is tied to the line but owned by suggestions_, so it lives until the next rebuild.
// Each entry serves as both shown text and inserted value.
void qmk_dlg_xgrid_column_config::Suggest(webui::WLineEdit* edit, const std::vector<std::string>& entries) {
  webui::WSuggestionPopup::Options options;
  options.highlightBeginTag = "<b>";
  options.highlightEndTag = "</b>";
  auto popup = std::make_unique<webui::WSuggestionPopup>(options);
  popup->setMaximumSize(webui::WLength(350), webui::WLength(600));
  popup->forEdit(edit, webui::PopupTrigger::Editing | webui::PopupTrigger::DropDownIcon);
  popup->setJavaScriptMember("wtNoReparent", "true");
  for (const std::string& entry : entries) popup->addSuggestion(entry, entry);
  suggestions_.push_back(std::move(popup));
}

void qmk_dlg_xgrid_column_config::AddColumnNameSuggestions(webui::WLineEdit* edit) { Suggest(edit, ColumnNames()); }

// With a column Qty and a user field Customer the list is %constant value, grid.Qty, Customer. The
// prefix keeps a column and a field of the same name apart.
void qmk_dlg_xgrid_column_config::AddDefaultValueSuggestions(webui::WLineEdit* edit) {
  std::vector<std::string> entries = {"%constant value"};
  for (const std::string& name : ColumnNames()) entries.push_back("grid." + name);
  // Without a job the list ends after the column names; null and unnamed fields are passed over.
  if (batch && batch->GetJob()) {
    const C_Varnex_Job& job = *batch->GetJob();
    for (int f = 0; f < job.GetUserFieldCount(); ++f)
      if (const varn_user_field_info* field = job.GetUserField(f); field && !field->GetName().empty())
        entries.push_back(field->GetName());
  }
  Suggest(edit, entries);
}
