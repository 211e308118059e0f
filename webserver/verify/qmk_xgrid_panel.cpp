/*
 * Runs the panel for a job's capture tables, which share one toolbar and one grid view. CreateView
 * makes a tab and a linked module for each table active in the job, then the grid, and connects
 * the canvas signals. SetPage takes a new document, refreshes the viewer objects of each module
 * and shows table 1. Reading and deleting all tables go as coded actions to the module that the
 * canvas finds by the active table's instance guid, after which the canvas is redrawn.
 * active_module therefore decides which table such an action reaches.
 */
#include "qmk_xgrid_panel.h"

#include "qmk_indexview_widgets.h"
#include "qmk_xgrid_rules.h"
#include "qmk_xls_map_hook.h"
#include "varn_xgrid_Edit_Delegate.h"
#include "varn_xgrid_Model.h"

#include <webserver/canvas/qmk_dlg_xgrid_column_config.h>
#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/canvas/xgrid/IZuriGridPanel.h>
#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_progress_scope.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/client/C_LinkedModule.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <core/xls/Cxaccfield.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webui/WContainerWidget.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTableView.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr const char* kForwardIcon = "qmv/icons_o/16x16/media_fast_forward.png";
constexpr const char* kRewindIcon = "qmv/icons_o/16x16/media_rewind.png";

webui::WPushButton* AddButton(webui::WToolBar& toolbar, const char* name, const char* icon, const char* tooltip) {
  auto* button = toolbar.addButton(std::make_unique<webui::WPushButton>());
  button->setObjectName(name);
  button->setIcon(webui::WLink(icon));
  button->setToolTip(qmk_loc_current(tooltip));
  // A negative tab index leaves the button clickable but skips it when the user moves with the Tab
  // key.
  button->setTabIndex(-1);
  button->addStyleClass("btn-sm");
  return button;
}

}  // namespace

qmk_xgrid_table::qmk_xgrid_table() = default;
qmk_xgrid_table::~qmk_xgrid_table() = default;

qmk_xgrid_panel::qmk_xgrid_panel(C_Varnex_Batch* batch_, int mode_, int simple_view_)
    : model(std::make_shared<varn_xgrid_Model>()), batch(batch_), mode(mode_), simple_view(simple_view_) {
  // Numbers start at 1 and become part of each table's program id, tab name and alias setting:
  // number 3 gives "varn_xaccgridPanel.3" and "xgrid_tab_3".
  for (int number = 1; number <= 4; ++number) table(number).number = number;
  // Reset here and again in the destructor, so an editor pointer set during one panel's life is
  // not carried into the next.
  if (qmk_app* app = qmk_app::instance()) app->xgrid_editor = nullptr;
}

qmk_xgrid_panel::~qmk_xgrid_panel() {
  if (qmk_app* app = qmk_app::instance()) app->xgrid_editor = nullptr;
  // The delegates go before the modules close, and each module closes while its columns still
  // exist.
  delegates.clear();
  for (qmk_xgrid_table& slot : tables) {
    CloseModule(slot);
    slot.columns.clear();
  }
}

std::unique_ptr<webui::WContainerWidget> qmk_xgrid_panel::CreateView() {
  auto container = std::make_unique<webui::WContainerWidget>();
  container->setObjectName("qmk_xgrid_panel");
  container->addStyleClass("m-0 p-0");
  auto layout = std::make_unique<webui::WVBoxLayout>();
  layout->setContentsMargins(0, 0, 0, 0);
  auto toolbar = std::make_unique<webui::WToolBar>();
  toolbar->setObjectName("xgrid_toolbar");
  toolbar->setMargin(webui::WLength(0));
  BuildToolbar(*toolbar);
  for (qmk_xgrid_table& slot : tables) BuildTable(*toolbar, slot);
  view_mode = normal;
  view_mode_button = toolbar->addButton(std::make_unique<webui::WPushButton>(), webui::AlignmentFlag::Right);
  view_mode_button->setObjectName("xgrid_view_mode");
  view_mode_button->setIcon(webui::WLink(kForwardIcon));
  view_mode_button->addStyleClass("btn-sm");
  view_mode_button->clicked().connect([this] { ToggleViewMode(); });
  layout->addWidget(std::move(toolbar), 0);
  auto grid = BuildGrid();
  // The pointer is taken before the layout receives ownership; activating a table and
  // UpdateEditState come later and rely on this member.
  table_view = grid.get();
  layout->addWidget(std::move(grid), 1);
  container->setLayout(std::move(layout));
  if (qmk_app* app = qmk_app::instance()) app->xgrid_move_pending = 0;
  // Activation waits until the grid exists. If the job has no table 1, no table is activated here,
  // even when others have modules.
  if (table(1).module) SetActiveGrid(table(1));
  // The canvas has to be set before CreateView: without it the panel follows neither a selection
  // made on the canvas nor its table changes.
  if (canvas) {
    canvas_connections_.emplace_back(
        canvas->OnLinkedObjectSelected.connect([this](C_LinkedModule* module) { OnLinkedObjectSelected(module); }));
    canvas_connections_.emplace_back(canvas->OnXGridChanged.connect([this] { SaveTables(); }));
  }
  return container;
}

void qmk_xgrid_panel::BuildToolbar(webui::WToolBar& toolbar) {
  if (!simple_view) {
    save_button = AddButton(toolbar, "xgrid_save", "qmv/icons_o/16x16/save_as.png", "Salvar");
    save_button->clicked().connect([this] { SaveTables(); });
  }
  read_button = AddButton(toolbar, "xgrid_read", "qmv/icons_o/16x16/eye_scan.png", "Leer");
  read_button->clicked().connect([this] { ReadTables(); });
  add_row_button = AddButton(toolbar, "xgrid_add_row", "qmv/icons_o/16x16/add.png", "Añadir nueva fila");
  add_row_button->clicked().connect([this] { add_row(); });
  insert_above_button =
      AddButton(toolbar, "xgrid_add_row_over", "qmv/icons_o/16x16/table_row_insert_over.png", "Añadir fila por encima");
  insert_above_button->clicked().connect([this] { add_row_over(); });
  insert_below_button = AddButton(toolbar, "xgrid_add_row_under", "qmv/icons_o/16x16/table_row_insert_under.png",
                                  "Añadir fila por debajo");
  insert_below_button->clicked().connect([this] { add_row_under(); });
  delete_rows_button =
      AddButton(toolbar, "xgrid_delete_rows", "qmv/icons_o/16x16/delete.png", "Borrar filas seleccionadas");
  delete_rows_button->clicked().connect([this] { delete_selected_records(); });
  AddSeparator(&toolbar);
  // The simple view's toolbar ends here, so xls_map_button and options_button are not assigned;
  // UpdateEditState tests the map button for null before using it.
  if (simple_view) return;
  auto* delete_all =
      AddButton(toolbar, "xgrid_delete_all", "qmv/icons_o/16x16/table_delete.png", "Borrar todas las tablas");
  delete_all->setAttributeValue("tabindex", "0");  // the one button left in the tab order
  delete_all->clicked().connect([this] { DeleteAllTables(); });
  AddSeparator(&toolbar);
  xls_map_button = AddButton(toolbar, "xgrid_xls_map", "qmv/icons_o/16x16/spreadsheed_column.png", "Editar mapa XLS");
  xls_map_button->clicked().connect([this] { EditXlsMap(); });
  qmk_app* app = qmk_app::instance();
  // has_user is tested before user() is read, and only editors get the table options.
  if (app && app->has_user() && app->user().IsEditor()) {
    AddSeparator(&toolbar);
    options_button = AddButton(toolbar, "xgrid_options", "qmv/icons_o/16x16/gearwheels.png", "Opciones de la tabla");
    options_button->clicked().connect([this] { OpenColumnOptions(); });
  }
  AddSeparator(&toolbar);
}

void qmk_xgrid_panel::BuildTable(webui::WToolBar& toolbar, qmk_xgrid_table& slot) {
  const std::string prog_id = "varn_xaccgridPanel." + std::to_string(slot.number);
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  // Any answer other than 1 leaves the slot without tab and module; later loops recognise such a
  // slot by its null module and skip it.
  if (!job || job->IsXPanelActive(prog_id) != 1) return;
  slot.tab = toolbar.addButton(std::make_unique<webui::WPushButton>(Alias(slot.number)), webui::AlignmentFlag::Right);
  slot.tab->setObjectName("xgrid_tab_" + std::to_string(slot.number));
  slot.tab->addStyleClass("btn-sm");
  CreateModule(slot, prog_id);
  if (!slot.module) return;  // the tab stays and does nothing
  ConfigureModule(slot, prog_id);
  // The slot is captured by reference as an element of this panel's tables, so the handler depends
  // on the panel still being alive.
  slot.tab->clicked().connect([this, &slot] {
    SetActiveGrid(slot);
    if (canvas) canvas->UpdateView();
  });
}

std::unique_ptr<webui::WTableView> qmk_xgrid_panel::BuildGrid() {
  auto view = std::make_unique<webui::WTableView>();
  view->setObjectName("xgrid_table");
  view->setMargin(webui::WLength(0));
  view->setAlternatingRowColors(true);
  // Extended selection allows several rows to be marked for the button that deletes the selected
  // ones.
  view->setSelectionMode(webui::SelectionMode::Extended);
  view->setDragEnabled(false);
  view->setSortingEnabled(false);
  view->setColumnResizeEnabled(true);
  view->setRowHeight(22);
  view->preventBrowserContextMenu();
  view->setEditTriggers(webui::EditTrigger::SingleClicked);
  view->columnResized().connect([this](int column, webui::WLength width) { Handle_ColumnResized(column, width); });
  return view;
}

// Table 2 reads the job parameter "job_capturegrid_2_alias", with the localised "Tabla 2" as
// fallback. An alias that comes back empty gives the fallback too, so a tab is not left blank.
std::string qmk_xgrid_panel::Alias(int number) const {
  const std::string fallback = qmk_loc_current("Tabla " + std::to_string(number));
  qmk_app* app = qmk_app::instance();
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  if (!app || !job) return fallback;
  std::string alias;
  qmk_job::get_param(app->client(), job->GetGuid(), "job_capturegrid_" + std::to_string(number) + "_alias", alias,
                     fallback, 0);
  return alias.empty() ? fallback : alias;
}

std::string qmk_xgrid_panel::JobConfigDir() const {
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  return job ? job->GetJobConfigDir() : std::string();
}

// The job's id names the column-width settings (the job's name serves its parameters).
std::string qmk_xgrid_panel::JobText() const {
  C_Varnex_Job* job = batch ? batch->GetJob() : nullptr;
  return job ? job->GetGuid() : std::string();
}

bool qmk_xgrid_panel::Populate() {
  CNFLogAv log(kTraceModule, "qmk_xgrid_panel::Populate");
  return true;
}

int qmk_xgrid_panel::SetPage(varn_item* new_document, int force) {
  // Compared before the member is overwritten; afterwards both would be equal and a new document
  // would go unnoticed.
  const bool other_document = new_document != document;
  const bool changed = other_document || force;
  document = new_document;
  // This runs for each module even when the document is the same and force is 0; only the
  // activation of table 1 below depends on a change.
  if (document)
    for (qmk_xgrid_table& slot : tables)
      if (slot.module) UpdateViewerObjects(slot);
  if (table(1).module) {
    // Without a document the active table stays as it was.
    if (!document) return 1;
    if (changed) {
      // A reload of the same document keeps the row operation, which chooses the row shown.
      if (other_document) last_action.clear();
      SetActiveGrid(table(1));
    }
  }
  if (document) attached_sheet = qmk_xls_attachment(*document);
  return 1;
}

qmk_xgrid_table* qmk_xgrid_panel::ActiveTable() {
  // Slots without a module hold a null pointer, so a null active_module would match the first of
  // them and return a table that cannot be used.
  if (!active_module) return nullptr;
  for (qmk_xgrid_table& slot : tables)
    if (slot.module.get() == active_module) return &slot;
  return nullptr;
}

std::string qmk_xgrid_panel::GetActiveInstanceGuid() const {
  for (const qmk_xgrid_table& slot : tables)
    if (slot.module && slot.module.get() == active_module) return slot.instance_guid;
  // With no active table the guid of table 1 serves, and without that module an empty string.
  // ActiveLinkedModule looks up whatever comes back here, so toolbar actions go to table 1 by
  // default.
  return tables[0].module ? tables[0].instance_guid : std::string();
}

C_LinkedModule* qmk_xgrid_panel::ActiveLinkedModule() const {
  return canvas ? canvas->FindLinkedModule(GetActiveInstanceGuid()) : nullptr;
}

bool qmk_xgrid_panel::Send(C_LinkedModule* module, varn_linkmodule_action& action) const {
  return qmk_imagew_canvas::SendAction(module, action);
}

bool qmk_xgrid_panel::UpdateViewerObjects(qmk_xgrid_table& slot) {
  if (!canvas || !canvas->viewer_bridge) return false;
  canvas->viewer_bridge->updateinfo(1.0f, 200.0f, 200.0f, 0.0f, 0.0f, 1, 1, "", 0);
  // The document is passed on before the canvas is asked for the linked module, which is then
  // queried for its guid and given the tab's alias. ActiveLinkedModule later finds the module by
  // that guid; if the request fails, the slot keeps its previous one.
  PassDocument(slot);
  if (C_LinkedModule* linked = canvas->CheckViewerObjectLink()) {
    varn_linkmodule_action guid;
    guid.code = "xgrid_getinstanceguid";
    if (Send(linked, guid)) slot.instance_guid = guid.reply;
    varn_linkmodule_action alias;
    alias.code = "xgrid_setalias";
    alias.argument1 = Alias(slot.number);
    Send(linked, alias);
  }
  return true;
}

bool qmk_xgrid_panel::UpdateViewerBalance(qmk_xgrid_table& slot) {
  if (!canvas || !canvas->viewer_bridge) return false;
  if (C_LinkedModule* linked = canvas->CheckViewerObjectLink()) {
    varn_linkmodule_action guid;
    guid.code = "xgrid_getinstanceguid";
    if (Send(linked, guid)) slot.instance_guid = guid.reply;
    varn_linkmodule_action balance;
    balance.code = "xgrid_checkbalance";
    Send(linked, balance);
  }
  // The document is unchanged, so force is needed for SetPage to activate table 1 again. For the
  // same reason last_action survives the reload.
  if (document) SetPage(document, 1);
  return true;
}

// Turns a module on the canvas into the active table by asking for its id: the reply
// "varn_xaccgridPanel.2" activates the slot numbered 2. A failed request, or an id without a slot
// that has a module, leaves the active table alone.
void qmk_xgrid_panel::OnLinkedObjectSelected(C_LinkedModule* module) {
  varn_linkmodule_action action;
  action.code = "xgrid_getmoduleid";
  if (!Send(module, action)) return;
  for (qmk_xgrid_table& slot : tables)
    if (slot.module && action.reply == "varn_xaccgridPanel." + std::to_string(slot.number)) {
      SetActiveGrid(slot);
      return;
    }
}

void qmk_xgrid_panel::UpdateEditState() {
  if (!document || !table_view) return;
  // A locked document status disables the grid and the buttons that read or change rows.
  // SetEnabled accepts null, so buttons that were not built need no test here.
  const bool editable = !qmk_xgrid_rules::IsLockedStatus(document->get_FieldValue("doc_status", ""));
  table_view->setDisabled(!editable);
  for (webui::WPushButton* button :
       {read_button, add_row_button, insert_above_button, insert_below_button, delete_rows_button})
    SetEnabled(button, editable);
  // The map button follows the attached sheet and not the lock, so it also appears for a locked
  // document.
  if (xls_map_button && !attached_sheet.empty()) {
    xls_map_button->show();
    xls_map_button->enable();
  }
}

void qmk_xgrid_panel::ReadTables() {
  C_LinkedModule* module = ActiveLinkedModule();
  qmk_app* app = qmk_app::instance();
  if (!module || !app) return;
  // The progress object lives until the function returns and so covers the read, the change of
  // table and the redraw.
  qmk_progress_scope progress(app, qmk_loc_current("Progreso"), qmk_loc_current("Leyendo las tablas de captura"));
  progress.attach(10);
  varn_linkmodule_action action;
  action.code = "xgrid_read";
  if (Send(module, action)) {
    // The module that was read reports its own id, which makes its table the active one before the
    // canvas is redrawn and listeners are told.
    OnLinkedObjectSelected(module);
    if (canvas) canvas->UpdateView();
    OnTablesRead.emit();
  }
}

void qmk_xgrid_panel::DeleteAllTables() {
  C_LinkedModule* module = ActiveLinkedModule();
  if (!module) return;
  // Asked only after a module was found, so the user is not made to confirm an action that has no
  // target.
  if (!qmk_confirmed({"Acción", "¿Está seguro?"})) return;
  varn_linkmodule_action action;
  action.code = "xgrid_deletegrids";
  if (Send(module, action) && canvas) canvas->UpdateView();
}

// Saves each table that has a module, not just the active one. It serves both the save button and
// the canvas's change signal.
void qmk_xgrid_panel::SaveTables() {
  for (qmk_xgrid_table& slot : tables)
    if (slot.module) SaveModule(slot);
}

void qmk_xgrid_panel::EditXlsMap() {
  if (!batch || !document) return;
  qmk_edit_xls_map_from_panel(*batch, *document, attached_sheet);
}

void qmk_xgrid_panel::OpenColumnOptions() {
  CNFLogAv log(kTraceModule, "qmk_xgrid_panel::OpenColumnOptions");
  C_LinkedModule* module = ActiveLinkedModule();
  if (!module) return;
  // The canvas's batch takes precedence; the panel's own is used only when there is no canvas.
  qmk_dlg_xgrid_column_config dialog(qmk_loc_current("Opciones de la tabla"), canvas ? canvas->batch : batch);
  dialog.linked_module = module;
  dialog.canvas = canvas;
  dialog.ShowDialog();
}

void qmk_xgrid_panel::ToggleViewMode() {
  // Any mode other than expanded switches to expanded. The icon shows what the next click does, so
  // the expanded view carries the rewind arrow, and listeners receive the mode just entered.
  view_mode = view_mode == expanded ? normal : expanded;
  view_mode_button->setIcon(webui::WLink(view_mode == expanded ? kRewindIcon : kForwardIcon));
  OnViewModeChanged.emit(view_mode);
}
