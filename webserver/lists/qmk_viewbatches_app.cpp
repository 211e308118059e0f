/*
 * Puts the batch screen together and keeps its buttons and search box in step with the grid.
 * CreateAppView builds the toolbar first, because that step also creates the search box, and then
 * gives box and grid the filter stored for the user. After that the filter in force is held by the
 * grid: typing, refreshing and synchronising with the disk change it there and finish in
 * UpdateButtonsState. The destructor writes the grid's filter back to the user's parameters, from
 * which the next CreateAppView reads it.
 */
#include "qmk_viewbatches_app.h"

#include "varn_JobBatches_Table.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_watch_object_changes.h>

#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WLineEdit.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WSplitButton.h>
#include <webui/WTableView.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
constexpr const char* kSearchSignal = "javascript_onSearchBoxChanged";
constexpr int kSearchWatchMs = 500;
// Small buttons, so that the administrator's toolbar and the search box share one row at
// 1280 px.
constexpr const char* kButtonClasses = "btn-secondary btn-sm";
constexpr int kSearchWidth = 220;

// Dereferences the instance without a test, so a caller needs a live application. The destructor
// below does not go through here and tests the pointer itself.
qmk_app& App() { return *qmk_app::instance(); }

std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

}  // namespace

qmk_viewbatches_app::qmk_viewbatches_app() { CNFLogAv log(kProgram, "qmk_viewbatches_app::qmk_viewbatches_app"); }

qmk_viewbatches_app::~qmk_viewbatches_app() {
  qmk_app* app = qmk_app::instance();
  // grid_ is null when CreateAppView never ran, and the application or its user may already be
  // gone; in those cases the stored filter stays as it was.
  if (grid_ && app && app->has_user()) app->user().set_param("batches_view_filter", grid_->filter());
}

bool qmk_viewbatches_app::IsAdministrator() const { return qmk_is_current_administrator(App()); }

bool qmk_viewbatches_app::MayDelete() const { return IsAdministrator() || App().user().IsEditor(); }

// True from two entities upwards: with none or one there is no other entity to move a batch to.
// The names are fetched because the call fills both lists; just the count of ids matters here.
bool qmk_viewbatches_app::MayChangeEntity() const {
  std::vector<std::string> ids, names;
  qmv_user::get_user_entities_list(App().client(), App().user(), ids, names);
  return ids.size() >= 2;
}

// A null text gives a button with an icon alone, and a null tooltip gives none. The bar takes
// ownership, so the returned pointer is for reaching the button later, not for deleting it.
webui::WPushButton* qmk_viewbatches_app::AddButton(webui::WToolBar& bar, const char* name, const char* text,
                                                   const char* icon, const char* tooltip,
                                                   void (qmk_viewbatches_app::*slot)()) {
  auto button = std::make_unique<webui::WPushButton>(text ? Loc(text) : std::string());
  button->setObjectName(name);
  button->addStyleClass(kButtonClasses);
  button->setIcon(webui::WLink(icon));
  if (tooltip) button->setToolTip(Loc(tooltip));
  button->clicked().connect(bindSafe(slot));
  return bar.addButton(std::move(button));
}

void qmk_viewbatches_app::AddMaintenanceMenu(webui::WToolBar& bar) {
  auto split = std::make_unique<webui::WSplitButton>(Loc("Mantenimiento"));
  split->setObjectName("batches_maintenance");
  split->actionButton()->setIcon(webui::WLink("qmv/icons_o/16x16/gearwheel.png"));
  split->actionButton()->addStyleClass(kButtonClasses);
  split->dropDownButton()->addStyleClass(kButtonClasses);
  auto menu = std::make_unique<webui::WPopupMenu>();
  sync_disk_item_ = menu->addItem("qmv/icons_o/16x16/hard_drive_network.png", Loc("Actualizar lotes en disco"));
  sync_disk_item_->setObjectName("batches_sync_disk");
  sync_disk_item_->setToolTip(Loc("Sincroniza los lotes en disco/base de datos"));
  sync_disk_item_->triggered().connect(bindSafe([this](webui::WMenuItem*) { Handle_Batches_Sync(); }));
  menu->addSeparator();
  sync_data_item_ = menu->addItem("qmv/icons_o/16x16/data_table.png", Loc("Sincronizar datos de los documentos"));
  sync_data_item_->setObjectName("batches_sync_data");
  sync_data_item_->setToolTip(Loc("Sincroniza los datos de los lotes en la base de datos"));
  sync_data_item_->triggered().connect(bindSafe([this](webui::WMenuItem*) { Handle_Batches_Sync_Data(); }));
  // Taken before the move on the next line, which leaves the unique_ptr empty. The click handler
  // below needs this pointer to open the menu.
  webui::WPopupMenu* raw_menu = menu.get();
  split->setMenu(std::move(menu));
  maintenance_button_ = bar.addWidget(std::move(split));
  // The action half opens the same menu as the arrow half, so a click on either part leads to the
  // two entries.
  maintenance_button_->actionButton()->clicked().connect(
      bindSafe([this, raw_menu] { raw_menu->popup(maintenance_button_); }));
}

// Creates the buttons the user has rights for and stores them in the members. A button that is not
// created leaves its member null, which UpdateButtonsState allows for. search_box_ is also set
// here, so this must run before the box is used.
std::unique_ptr<webui::WToolBar> qmk_viewbatches_app::ToolBar() {
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("batches_toolbar");
  bar->setMargin(webui::WLength(5), webui::Side::Top);
  refresh_button_ = AddButton(*bar, "batches_refresh", nullptr, "qmv/icons_o/16x16/refresh.png", "Refrescar lista",
                              &qmk_viewbatches_app::Handle_Batches_Refresh);
  bar->addSeparator();
  open_button_ = AddButton(*bar, "batches_open", "Abrir lote", "qmv/icons_o/16x16/keyboard.png",
                           "Abrir lote para revisión", &qmk_viewbatches_app::Handle_Batches_Open);
  request_button_ = AddButton(*bar, "batches_request", "Solicitar lote", "qmv/icons_o/16x16/box_surprise.png", nullptr,
                              &qmk_viewbatches_app::Handle_Request_Batches);
  bar->addSeparator();
  if (MayDelete())
    delete_button_ = AddButton(*bar, "batches_delete", "Borrar lote(s)", "qmv/icons_o/16x16/delete.png", nullptr,
                               &qmk_viewbatches_app::Handle_Delete_Batches);
  if (IsAdministrator()) {
    bar->addSeparator();
    status_button_ = AddButton(*bar, "batches_view_status", "Ver Estado", "qmv/icons_o/16x16/chart_pie.png", nullptr,
                               &qmk_viewbatches_app::Handle_View_Status);
    log_button_ = AddButton(*bar, "batches_view_log", "Ver log actividad", "qmv/icons_o/16x16/step.png", nullptr,
                            &qmk_viewbatches_app::Handle_View_Log);
    bar->addSeparator();
    set_status_button_ = AddButton(*bar, "batches_set_status", "Fijar estado del lote", "qmv/icons_o/16x16/tags.png",
                                   nullptr, &qmk_viewbatches_app::Handle_Set_Status);
    bar->addSeparator();
    AddMaintenanceMenu(*bar);
  }
  if (MayChangeEntity()) {
    bar->addSeparator();
    entity_button_ = AddButton(*bar, "batches_set_entity", "Cambiar entidad", "qmv/icons_o/16x16/office_building2.png",
                               nullptr, &qmk_viewbatches_app::Handle_Set_Entity);
  }
  auto search = std::make_unique<webui::WLineEdit>();
  search->setObjectName("batches_search");
  search->setWidth(webui::WLength(kSearchWidth));
  search->addStyleClass("form-control-sm");
  search->setPlaceholderText(Loc("Escriba búsqueda..."));
  search_box_ = bar->addWidget(std::move(search), webui::AlignmentFlag::Right);
  return bar;
}

int qmk_viewbatches_app::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log(kProgram, "qmk_viewbatches_app::CreateAppView");
  qmk_app& app = App();
  auto box = std::make_unique<webui::WVBoxLayout>();
  box->setContentsMargins(0, 0, 0, 0);
  auto bar = ToolBar();
  // The grid gets its filter before CreateView makes the table, so the stored filter is already in
  // place when the view is built.
  grid_ = std::make_unique<varn_JobBatches_Table>();
  const std::string stored_filter = app.user().get_param_value("batches_view_filter", "");
  search_box_->setText(stored_filter);
  grid_->set_filter(stored_filter);
  // The signal's name and the box must be the same pair that goes to qmk_watch_object_changes
  // further down, otherwise the watcher would report to a signal nobody listens to.
  search_signal_ = std::make_unique<webui::JSignal<std::string>>(search_box_, kSearchSignal);
  search_signal_->connect(bindSafe([this](const std::string& text) { Handle_SearchBoxChanged(text); }));
  box->addWidget(std::move(bar), 0);
  auto view = grid_->CreateView();
  view->setWidth(webui::WLength::Auto());
  // The raw pointer is kept before the view is moved into the layout; the handlers and
  // UpdateButtonsState use it afterwards.
  table_ = view.get();
  table_->doubleClicked().connect(
      bindSafe([this](const webui::WModelIndex&, const webui::WMouseEvent&) { Handle_Batches_DblClick(); }));
  table_->selectionChanged().connect(bindSafe([this] { Handle_Batches_SelectionChanged(); }));
  box->addWidget(std::move(view), 1);
  layout->addLayout(std::move(box), 1);
  qmk_watch_object_changes(&app, search_box_->id(), kSearchSignal, kSearchWatchMs);
  // Sets the first state: without a selected row the batch buttons start disabled, and a restored
  // filter already colours the search box.
  UpdateButtonsState();
  return 1;
}

// The seven listed buttons need a selected batch. Refresh and the maintenance menu are left out,
// so they stay usable with no selection. For example, with the filter "abc" and no row selected,
// the seven are disabled and the search box carries btn-warning.
void qmk_viewbatches_app::UpdateButtonsState() {
  const bool selected = table_ && !table_->selectedIndexes().empty();
  for (webui::WPushButton* button :
       {open_button_, set_status_button_, log_button_, status_button_, delete_button_, request_button_, entity_button_})
    if (button) button->setDisabled(!selected);
  if (!search_box_ || !grid_) return;
  // The colour follows the grid's filter and not the text in the box, so it tells the user that
  // the list in view is narrowed.
  if (grid_->filter().empty())
    search_box_->removeStyleClass("btn-warning");
  else
    search_box_->addStyleClass("btn-warning");
}

void qmk_viewbatches_app::Handle_SearchBoxChanged(const std::string& text) {
  if (!grid_) return;
  grid_->SetFilter(text);
  UpdateButtonsState();
}

// Reloads the grid with the filter it has. Handle_Batches_Refresh empties the filter before it
// comes here, while RefreshBatchLists comes straight here and keeps what the user typed.
void qmk_viewbatches_app::Refill() {
  if (!grid_) return;
  grid_->PopulateBatches(0);
  UpdateButtonsState();
}

void qmk_viewbatches_app::RefreshBatchLists() { Refill(); }

void qmk_viewbatches_app::Handle_Batches_Refresh() {
  if (!grid_) return;
  // Box and grid are both emptied before the reload; clearing one alone would leave a text that
  // does not match the rows shown.
  search_box_->setText("");
  grid_->set_filter("");
  Refill();
}

// The right is tested again at the click. The steps are those of a refresh, except that
// PopulateBatches gets 1 where Refill passes 0.
void qmk_viewbatches_app::Handle_Batches_Sync() {
  if (!grid_ || !qmk_require_administrator(App())) return;
  search_box_->setText("");
  grid_->set_filter("");
  grid_->PopulateBatches(1);
  UpdateButtonsState();
}
