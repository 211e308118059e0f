/*
 * Lets the user map spreadsheet columns onto capture-table columns and see the result at once.
 * ShowDialog builds the views, opens the workbook and calls RunMapping, which reloads the document
 * type's configurations, executes the current one into buffer_ and redraws the sheet view and the
 * preview from it. An edit in the map view skips the reload and only executes and redraws. The map
 * view works on an element inside configuration_->maps, so ClearMap must come before that vector
 * is replaced or resized.
 */
#include "qmk_xls_mapping.h"

#include "qmk_dlg_currencie_translation.h"
#include "qmk_xgrid_xlspreview.h"
#include "qmk_xls_mapview.h"
#include "qmk_xls_tableview.h"

#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>

#include <common/GuidString.h>
#include <common/HtmlEscape.h>
#include <common/TextUtils.h>
#include <core/batch/varn_item.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <core/xls/Cvarn_xls_mapping_cfg.h>
#include <webui/ItemValue.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WVBoxLayout.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
const char* const kPreviewRows[] = {"*", "10", "25", "50", "150"};
constexpr const char* kDefaultPreviewRows = "50";

// Only the caption is translated here; callers pass text that is ready to show. The pressed button
// is the result, so the caller waits for the answer.
webui::StandardButton Ask(const std::string& text, webui::StandardButton buttons) {
  return webui::WMessageBox::show(qmk_loc_current("Atención"), HtmlEscaped(text), buttons);
}

void Tell(const std::string& text) { Ask(text, webui::StandardButton::Ok); }

// A combo box of the toolbar, `percent` of its width.
webui::WComboBox* AddToolCombo(webui::WContainerWidget& bar, const std::string& name, double percent) {
  auto* box = bar.addNew<webui::WComboBox>();
  box->setObjectName(name);
  box->setWidth(webui::WLength(percent, webui::LengthUnit::Percentage));
  box->setInline(true);
  box->setStyleClass("form-select-sm");
  return box;
}

// A thin upright line between two groups of the toolbar.
void AddSeparator(webui::WContainerWidget& bar) {
  bar.addNew<webui::WContainerWidget>()->setAttributeValue("style", "width:1px;align-self:stretch;background:#ced4da");
}

// Headers Fecha and Importe give "Fecha,Importe"; the comma is added only once something has been
// joined.
std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ",") + text;
  return joined;
}

}  // namespace

qmk_xls_mapping::qmk_xls_mapping(const std::string& title) : webui::WDialog(title) { setObjectName("xls_mapping"); }

qmk_xls_mapping::~qmk_xls_mapping() = default;

// Minus one stands for no limit: "50" gives 50, while "*" and text that stoi cannot convert, such
// as an empty choice, give -1.
int qmk_xls_mapping::RowLimit(const std::string& choice) {
  if (choice == "*") return -1;
  try {
    return std::stoi(choice);
  } catch (const std::exception&) {
    return -1;
  }
}

webui::WPushButton* qmk_xls_mapping::AddToolButton(webui::WContainerWidget& bar, const std::string& name,
                                                   const std::string& text, const char* icon,
                                                   void (qmk_xls_mapping::*handler)()) {
  auto* button = bar.addNew<webui::WPushButton>(qmk_loc_current(text));
  button->setStyleClass("btn-sm btn-light");
  button->setObjectName(name);
  button->setIcon(webui::WLink(icon));
  // The button is a child of this dialog, so the captured pointer stays valid for as long as the
  // button can be clicked.
  button->clicked().connect([this, handler] { (this->*handler)(); });
  return button;
}

std::unique_ptr<webui::WContainerWidget> qmk_xls_mapping::CreateToolBar() {
  auto bar = std::make_unique<webui::WContainerWidget>();
  bar->setObjectName("xls_toolbar");
  bar->setAttributeValue("style", "display:flex;flex-wrap:wrap;align-items:center;gap:4px;padding:4px");
  config_box_ = AddToolCombo(*bar, "xls_configurations", 50);
  config_box_->activated().connect([this](int) { handle_config_changed(); });
  add_button_ = AddToolButton(*bar, "xls_add", "Añadir", "qmv/icons_o/16x16/add.png", &qmk_xls_mapping::AddHeader);
  save_button_ =
      AddToolButton(*bar, "xls_save", "Salvar", "qmv/icons_o/16x16/pencil.png", &qmk_xls_mapping::SaveConfiguration);
  currency_button_ = AddToolButton(*bar, "xls_currencies", "Monedas", "qmv/icons_o/16x16/currency_dollar.png",
                                   &qmk_xls_mapping::OpenCurrencyTable);
  delete_button_ = AddToolButton(*bar, "xls_delete", "Eliminar", "qmv/icons_o/16x16/delete.png",
                                 &qmk_xls_mapping::DeleteConfiguration);
  AddSeparator(*bar);
  run_button_ = AddToolButton(*bar, "xls_run", "Probar", "qmv/icons_o/16x16/receipt.png", &qmk_xls_mapping::RunMapping);
  AddSeparator(*bar);
  rows_box_ = AddToolCombo(*bar, "xls_preview_rows", 10);
  for (const char* choice : kPreviewRows) rows_box_->addItem(choice);
  qmk_app* app = qmk_app::instance();
  const std::string stored =
      app && app->has_user() ? app->user().get_param_value(kPreviewRowsParam, kDefaultPreviewRows) : "";
  // The stored choice is text and need not be among the offered ones; without a signed-in user it
  // is empty. When it selects nothing, the index is negative and the default of 50 rows is taken.
  rows_box_->setValueText(stored);
  if (rows_box_->currentIndex() < 0) rows_box_->setValueText(kDefaultPreviewRows);
  // No configuration is loaded yet; UpdateButtons sets the real state after LoadConfigurations.
  save_button_->disable();
  delete_button_->disable();
  return bar;
}

// Stacks the toolbar, map view, sheet and preview from top to bottom. Each plain pointer is taken
// before its widget is moved into a layout, which then owns it; the other methods rely on these
// pointers, so this must run before them.
void qmk_xls_mapping::BuildViews() {
  contents()->setAttributeValue("style", "height:calc(100vh - 12rem);padding:0;margin:0");
  auto* layout = contents()->setLayout(std::make_unique<webui::WVBoxLayout>());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(CreateToolBar(), 0);
  auto mapview = std::make_unique<qmk_xls_mapview>();
  mapview_ = mapview.get();
  mapview_->changed().connect([this] { OnMappingChanged(); });
  layout->addWidget(std::move(mapview), 1);
  // Layout positions count from the toolbar at 0, so 1 is the map view and the later 2 is the
  // sheet container.
  layout->setResizable(1);
  auto sheet = std::make_unique<webui::WContainerWidget>();
  auto* sheet_layout = sheet->setLayout(std::make_unique<webui::WVBoxLayout>());
  sheet_layout->setContentsMargins(0, 0, 0, 0);
  auto error = std::make_unique<webui::WText>("", webui::TextFormat::Plain);
  sheet_error_ = error.get();
  sheet_error_->setObjectName("xls_sheet_error");
  sheet_error_->setStyleClass("text-danger");
  // Hidden until RefreshViews finds that the sheet view has an error to report.
  sheet_error_->hide();
  sheet_layout->addWidget(std::move(error), 0);
  auto sheetview = std::make_unique<qmk_xls_tableview>();
  sheetview_ = sheetview.get();
  sheet_layout->addWidget(std::move(sheetview), 1);
  layout->addWidget(std::move(sheet), 1);
  layout->setResizable(2);
  auto preview = std::make_unique<qmk_xgrid_xlspreview>();
  preview_ = preview.get();
  preview_->headerClicked().connect(
      [this](int column, const webui::WMouseEvent&) { handle_preview_header_clicked(column); });
  layout->addWidget(std::move(preview), 1);
}

void qmk_xls_mapping::BuildFooter() {
  auto* accept = footer()->addNew<webui::WPushButton>(qmk_loc_current("Aceptar"));
  accept->setObjectName("xls_accept");
  accept->setIcon(webui::WLink("qmv/icons_o/24x24/check.png"));
  accept->clicked().connect([this] { handleAccept(); });
  auto* cancel = footer()->addNew<webui::WPushButton>(qmk_loc_current("Cancelar"));
  cancel->setObjectName("xls_cancel");
  cancel->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));
  cancel->clicked().connect([this] { reject(); });
  contents()->escapePressed().connect([this] { reject(); });
}

// The caller sets job, item and the path first; without job or item nothing is shown and the
// result is false. The steps depend on their order: the views must exist before they are filled,
// and the workbook must be open before RunMapping looks for a header in it.
bool qmk_xls_mapping::ShowDialog() {
  CNFLogAv log(kProgram, "qmk_xls_mapping::ShowDialog");
  if (!job || !item) return false;
  setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  BuildViews();
  buffer_.clear();
  // Fills the buffer with the capture table's columns. They supply the names offered in the map
  // view and later the headings of the preview.
  Cvarn_xls_mapping_cfg::read_xgrid_configuration(*job, buffer_);
  std::vector<std::string> names;
  for (const auto& column : buffer_.columns) names.push_back(column.name);
  mapview_->SetXgridColumns(names);
  mapview_->ClearMap();
  doctype_id_ = item->get_FieldValue("shared_type_id", "");
  if (!doctype_id_.empty()) {
    sheetview_->OpenWorkbook(spreadsheet_path);  // header detection and the run read it
    RunMapping();
  }
  BuildFooter();
  webui::WTimer keep_alive;
  keep_alive.setInterval(std::chrono::milliseconds(kKeepAliveMs));
  keep_alive.setSingleShot(false);
  // The handler is empty on purpose: the ticks matter only for keeping the session active while
  // exec() waits for the user.
  keep_alive.timeout().connect([] {});
  keep_alive.start();
  const bool accepted = exec() == webui::DialogCode::Accepted;
  keep_alive.stop();
  return accepted;
}

// Goes from the combo box entry through index_map_ to a position in maps, checking both steps. It
// gives null without a configuration, without a selection and for the blank placeholder entry,
// which has no index_map_ entry. The pointer holds only until maps changes or is reloaded.
Cvarn_xls_map* qmk_xls_mapping::CurrentMap() {
  auto found = index_map_.find(config_box_->currentIndex());
  if (!configuration_ || found == index_map_.end() || found->second >= configuration_->maps.size()) return nullptr;
  return &configuration_->maps[found->second];
}

// Deleting needs a current map; saving needs a configuration with changes not yet stored.
void qmk_xls_mapping::UpdateButtons() {
  delete_button_->setDisabled(!configuration_ || CurrentMap() == nullptr);
  save_button_->setDisabled(!configuration_ || !configuration_->modified);
}

// Remembers the choice as a parameter of the signed-in user, which CreateToolBar reads the next
// time, and returns it as a row limit.
int qmk_xls_mapping::StorePreviewRows() {
  const std::string choice = rows_box_->currentText();
  qmk_app* app = qmk_app::instance();
  if (app && app->has_user()) app->user().set_param(kPreviewRowsParam, choice);
  return RowLimit(choice);
}

// Leaves its result in buffer_. Without a current map only the rows and the header row are reset;
// the columns stay, so the preview keeps its headings.
void qmk_xls_mapping::ExecuteCurrentMap(int row_limit) {
  if (Cvarn_xls_map* map = CurrentMap()) {
    configuration_->execute_map_on_book(*job, *map, sheetview_->workbook(), buffer_, row_limit);
    return;
  }
  buffer_.header_row = -1;  // no configuration runs: no result of an earlier one stays shown
  buffer_.rows.clear();
}

void qmk_xls_mapping::RefreshViews(int row_limit) {
  // The sheet view must load first, because the error shown below is the one this load left
  // behind.
  sheetview_->LoadWorkbook(spreadsheet_path, buffer_, row_limit);
  sheet_error_->setText(sheetview_->last_error());
  sheet_error_->setHidden(sheetview_->last_error().empty());
  preview_->ShowResult(buffer_);
}

// The reload picks the current map, the execution fills the buffer from it and the redraw reads
// the buffer, so the three cannot change places.
void qmk_xls_mapping::RunMapping() {
  LoadConfigurations();
  const int row_limit = StorePreviewRows();
  ExecuteCurrentMap(row_limit);
  RefreshViews(row_limit);
}

void qmk_xls_mapping::LoadConfigurations() {
  qmk_app* app = qmk_app::instance();
  if (!app) return;
  config_box_->clear();
  index_map_.clear();
  // The map view may still point into the old configuration, which is replaced below.
  mapview_->ClearMap();
  // Hands the outgoing configuration to save before it is replaced, so that edits made in it are
  // not dropped by the reload.
  if (configuration_) configuration_->save(*job, doctype_id_);
  configuration_ = std::make_unique<Cvarn_xls_mapping_cfg>(app->client());
  configuration_->load(*job, doctype_id_);
  // The configuration whose header is found in the workbook is preselected; a negative result
  // falls back to the first. With three maps, a result of 2 shows the third and -1 shows the
  // first.
  const int found = configuration_->find_map_header(*job, sheetview_->workbook());
  const int shown = found >= 0 ? found : 0;
  for (std::size_t i = 0; i < configuration_->maps.size(); ++i) {
    config_box_->addItem(Joined(configuration_->maps[i].headers));
    index_map_[static_cast<int>(i)] = i;
    if (static_cast<int>(i) != shown) continue;
    config_box_->setCurrentIndex(shown);
    mapview_->SetMap(&configuration_->maps[i]);
  }
  if (config_box_->count() == 0) {
    // A blank entry stands in when the type has no configuration. It gets no index_map_ entry, so
    // CurrentMap gives null and deleting stays disabled.
    config_box_->addItem("");
    config_box_->setCurrentIndex(0);
  }
  UpdateButtons();
}

// Reads the header names from the selected row of the sheet view. Exactly one index must be
// selected, otherwise the user is told and both outputs stay untouched.
bool qmk_xls_mapping::SelectedHeader(std::vector<std::string>& headers, std::string& joined) {
  const std::vector<webui::WModelIndex> selected = sheetview_->selectedIndexes();
  if (selected.size() != 1) {
    Tell(qmk_loc_current("Debe seleccionar la fila que contiene la cabecera de la tabla."));
    return false;
  }
  const webui::WAbstractItemModel* model = sheetview_->model().get();
  const int row = selected.front().row();
  // Column 0 is left out and empty cells are skipped: cells Fecha, empty, Importe give two headers
  // and "Fecha,Importe".
  for (int c = 1; c < model->columnCount(); ++c) {
    const std::string text = webui::asString(model->index(row, c).data(webui::ItemDataRole::Edit));
    if (text.empty()) continue;
    const std::string trimmed = TrimBlanks(text);
    joined += (joined.empty() ? "" : ",") + trimmed;
    headers.push_back(trimmed);
  }
  return true;
}

// Tries three cases in order: this type already has the header, so the user is only told; another
// type has it and a copy is offered; otherwise a new configuration is created.
void qmk_xls_mapping::AddHeader() {
  std::vector<std::string> headers;
  std::string joined;
  if (!SelectedHeader(headers, joined) || !configuration_) return;
  if (configuration_->cfg_exist(headers)) {
    Tell("Edit existing header: " + joined);
    return;
  }
  if (CopiedFromOtherType(headers, joined)) return;
  CreateConfiguration(headers, joined);
}

// True means the request is settled and AddHeader must stop; false lets it create a new
// configuration. The answer No therefore gives false, while Cancel gives true and adds nothing.
bool qmk_xls_mapping::CopiedFromOtherType(const std::vector<std::string>& headers, const std::string& joined) {
  std::string header_id;
  std::string other_type;
  if (!configuration_->cfg_exist_in_other_type(headers, header_id, other_type)) return false;
  const webui::StandardButton answer =
      Ask("This configuration already exists, Do you want to copy from existing? \"" + joined + "\" ID: " + header_id,
          webui::StandardButton::Yes | webui::StandardButton::No | webui::StandardButton::Cancel);
  if (answer == webui::StandardButton::No) return false;
  if (answer != webui::StandardButton::Yes) return true;
  Cvarn_xls_mapping_cfg other(qmk_app::instance()->client());
  // If the other type's configurations cannot be loaded, nothing is copied and no new one is
  // created either.
  if (!other.load(*job, other_type)) return true;
  mapview_->ClearMap();  // the configurations' vector grows
  for (const Cvarn_xls_map& map : other.maps) {
    if (map.id != header_id) continue;
    Cvarn_xls_map copy = map;
    // The copy needs an id of its own, since configurations are found and deleted by id.
    copy.id = NewGuidString();
    configuration_->maps.push_back(std::move(copy));
  }
  configuration_->modified = 1;
  configuration_->save(*job, doctype_id_);
  // Loads the configurations again, with the copy among them, and runs the one matching the
  // workbook.
  RunMapping();
  return true;
}

void qmk_xls_mapping::CreateConfiguration(const std::vector<std::string>& headers, const std::string& joined) {
  Tell("Create new header: " + joined);
  mapview_->ClearMap();  // the configurations' vector grows
  configuration_->create_cfg(headers);
  configuration_->save(*job, doctype_id_);
  // The new configuration is the last in the vector. Its id is copied now because RunMapping
  // replaces the whole configuration.
  const std::string id = configuration_->maps.back().id;
  LogConfiguration("XLS header created: (" + id + ")", id);
  RunMapping();
}

// Writes the same description twice, once under the configuration's id and once under the document
// type's, so that it can be found from either. Without a signed-in user nothing is logged.
void qmk_xls_mapping::LogConfiguration(const std::string& description, const std::string& id) {
  qmk_app* app = qmk_app::instance();
  if (!app || !app->has_user()) return;
  qmv_user::log_user_activity(app->client(), app->user().id(), "XLS_activity", description, 1, id, "xsd_template", 0);
  qmv_user::log_user_activity(app->client(), app->user().id(), "XLS_activity", description, 1, doctype_id_,
                              "document_type", 0);
}

void qmk_xls_mapping::DeleteConfiguration() {
  Cvarn_xls_map* current = CurrentMap();
  if (!current) return;
  const std::string question = qmk_loc_current("¿Desea eliminar la configuración '%s'?");
  if (Ask(qmk_fill_text(question, {config_box_->currentText()}),
          webui::StandardButton::Yes | webui::StandardButton::No) != webui::StandardButton::Yes)
    return;
  current = CurrentMap();  // the dialog may have changed while the question was open
  if (!current) return;
  // The id and header text are read while the map still exists; after the erase, the current
  // pointer no longer refers to it.
  const std::string id = current->id;
  LogConfiguration("XLS header deleted: id: " + id + ", (" + current->get_header_text() + ")", id);
  current->delete_db_header(qmk_app::instance()->client());
  // Must come before the erase, which moves or destroys the elements the map view may be showing.
  mapview_->ClearMap();
  auto& maps = configuration_->maps;
  maps.erase(std::remove_if(maps.begin(), maps.end(), [&id](const Cvarn_xls_map& map) { return map.id == id; }),
             maps.end());
  configuration_->modified = 1;
  configuration_->save(*job, doctype_id_);
  RunMapping();
}

void qmk_xls_mapping::SaveConfiguration() {
  if (!configuration_) return;
  configuration_->save(*job, doctype_id_);
  UpdateButtons();
  Tell(qmk_loc_current("Cambios guardados"));
}

// Asks only when there are changes. Either answer closes the dialog as accepted; No merely skips
// this save.
void qmk_xls_mapping::handleAccept() {
  if (configuration_ && configuration_->modified &&
      Ask(qmk_loc_current("¿Desea guardar los cambios?"), webui::StandardButton::Yes | webui::StandardButton::No) ==
          webui::StandardButton::Yes)
    SaveConfiguration();
  accept();
}

void qmk_xls_mapping::handle_config_changed() {
  // The blank placeholder has no map to show.
  if (config_box_->currentText().empty()) return;
  // Only the map view follows the choice here; the sheet and preview keep the last result until
  // the mapping is executed again.
  if (Cvarn_xls_map* map = CurrentMap()) mapview_->SetMap(map);
  UpdateButtons();
}

// Runs on every change the map view reports. It avoids RunMapping because a reload would replace
// the configuration being edited and might select another one.
void qmk_xls_mapping::OnMappingChanged() {
  if (!configuration_) return;
  configuration_->modified = 1;
  UpdateButtons();
  const int row_limit = StorePreviewRows();
  if (CurrentMap()) ExecuteCurrentMap(row_limit);
  RefreshViews(row_limit);
}

// Needs one selected row in the map view to receive the column. The preview has one column per
// buffer column in the same order, so the clicked index fits buffer_.columns directly: a click on
// heading 2 picks the third name.
void qmk_xls_mapping::handle_preview_header_clicked(int column) {
  const std::vector<webui::WModelIndex> selected = mapview_->selectedIndexes();
  if (selected.size() != 1 || column < 0 || column >= static_cast<int>(buffer_.columns.size())) return;
  mapview_->ChooseXgridColumn(selected.front().row(), buffer_.columns[column].name);
}

void qmk_xls_mapping::OpenCurrencyTable() {
  qmk_dlg_currencie_translation dialog(qmk_loc_current("Conversiones"));
  dialog.ShowDialog();
}
