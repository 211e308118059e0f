/*
 * Builds the document list screen and drives the choice of job and view. CreateAppView makes the
 * toolbar, which also loads the user's jobs, then the bars, the table beside the page viewer and
 * the status line; after that it restores the panels and selects a job. select_job rebuilds the
 * view menu and passes on to select_view, which prepares the fields, loads the stored view and
 * fills the table. The job, the view last used in each job and the visible panels are kept as user
 * parameters, so the screen can come back to them.
 */
#include "qmk_viewdocuments_app.h"

#include "varn_DocList_Model.h"
#include "varn_docview_catalogue.h"
#include "varn_docview_query.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/client/varn_patterns_man.h>
#include <core/db/DbCatalog.h>
#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WHBoxLayout.h>
#include <webui/WLineEdit.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WSplitButton.h>
#include <webui/WSuggestionPopup.h>
#include <webui/WTable.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <algorithm>
#include <chrono>
#include <tuple>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";
constexpr const char* kButtonClasses = "btn-secondary btn-sm";

qmk_app& App() { return *qmk_app::instance(); }
std::string Loc(const std::string& text) { return qmk_loc(App(), text); }

// A job is written name@id: "facturas@12" gives "facturas". Without '@' find returns npos and
// substr gives the whole text.
std::string BeforeAt(const std::string& job) { return job.substr(0, job.find('@')); }
// Gives the id part, "12" for "facturas@12". A text without '@' is returned whole, so it then
// serves as both name and id.
std::string AfterAt(const std::string& job) {
  const size_t at = job.find('@');
  return at == std::string::npos ? job : job.substr(at + 1);
}

// View ids pass through here before they enter the menu, so the ids handed on to select_job carry
// no braces.
std::string WithoutBraces(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '{' && c != '}') plain += c;
  return plain;
}

// A split button whose action part opens its menu, as every split button of the screen.
webui::WSplitButton* OpenOnAction(webui::WSplitButton* button) {
  // The menu is looked up at the click and not captured now. The view button depends on this,
  // since RebuildViewMenu replaces its menu for every job; a captured pointer would still lead to
  // the old one.
  button->actionButton()->clicked().connect([button] {
    if (button->menu()) button->menu()->popup(button);
  });
  return button;
}

// Returns the button without a menu; the caller adds one and places the button in a bar. The label
// may be empty, as for the view button, whose text is set once a view is known.
std::unique_ptr<webui::WSplitButton> SplitButton(const std::string& name, const std::string& label,
                                                 const std::string& icon) {
  auto button = std::make_unique<webui::WSplitButton>(label);
  button->setObjectName(name);
  button->actionButton()->setIcon(webui::WLink(icon));
  button->actionButton()->addStyleClass(kButtonClasses);
  button->dropDownButton()->addStyleClass(kButtonClasses);
  return button;
}

}  // namespace

qmk_viewdocuments_app::qmk_viewdocuments_app() {
  CNFLogAv log(kProgram, "qmk_viewdocuments_app::qmk_viewdocuments_app");
  search_timer = std::make_unique<webui::WTimer>();
  // Sets the interval of half a second but does not start the timer; the timeout leads to
  // Handle_SearchTimeout.
  search_timer->setInterval(std::chrono::milliseconds(500));
  search_timer->timeout().connect(bindSafe([this](const webui::WMouseEvent&) { Handle_SearchTimeout(); }));
}

qmk_viewdocuments_app::~qmk_viewdocuments_app() {
  ForgetDownload();
  if (search_timer) search_timer->stop();
}

bool qmk_viewdocuments_app::IsAdministrator() const { return qmk_is_current_administrator(App()); }

// Adds a button that shows or hides one panel and remembers the choice under key. The panel comes
// as a function because MainToolBar runs before the bars and the viewer exist; the function reads
// the member at the click, when it is set. The handler keeps key as a bare pointer, so it must
// outlive the button, as the string literals passed here do.
webui::WPushButton* qmk_viewdocuments_app::AddToggle(webui::WToolBar& bar, const char* name, const char* icon,
                                                     const char* tooltip, const char* label, const char* key,
                                                     std::function<webui::WWidget*()> panel) {
  auto button = std::make_unique<webui::WPushButton>(label ? Loc(label) : std::string());
  button->setObjectName(name);
  button->addStyleClass(kButtonClasses);
  button->setIcon(webui::WLink(icon));
  button->setToolTip(Loc(tooltip));
  button->setCheckable(true);
  // A provisional state: RestorePanels sets the real one after the panels are built.
  button->setChecked(true);
  button->setTabIndex(-1);
  webui::WPushButton* raw = bar.addButton(std::move(button));
  raw->clicked().connect(bindSafe([raw, key, panel] {
    webui::WWidget* widget = panel();
    if (!widget) return;
    // The new state is the reverse of the panel's present one: a hidden panel gives show = true,
    // is made visible and is stored as "1".
    const bool show = widget->isHidden();
    widget->setHidden(!show);
    App().user().set_param(key, show ? "1" : "0");
    // The button is set from the panel's state, so the two agree whatever the click itself did to
    // the checked state.
    raw->setChecked(show);
  }));
  return raw;
}

// Loads the user's jobs into user_jobs_ as well as making the button, and SelectInitialJob later
// chooses from that list. A user without jobs gets no button, which is why select_job tests
// job_button before using it.
void qmk_viewdocuments_app::AddJobButton(webui::WToolBar& bar) {
  user_jobs_.clear();
  std::vector<std::string> descriptions;
  qmv_user::get_user_job_list(App().client(), App().user(), "", user_jobs_, descriptions);
  if (user_jobs_.empty()) return;
  auto button = SplitButton("docs_job", Loc("Trabajo"), "qmv/icons_o/16X16/barrel.png");
  auto menu = std::make_unique<webui::WPopupMenu>();
  for (const std::string& job : user_jobs_) {
    webui::WMenuItem* item = menu->addItem("qmv/icons_o/16X16/barrel.png", BeforeAt(job));
    item->setToolTip(Loc("Seleccionar trabajo"));
    // The handler holds its own copy of the full name@id text, although the entry shows just the
    // name. The empty view asks select_job for the view last used in that job.
    item->triggered().connect(bindSafe([this, job](webui::WMenuItem*) { select_job(job, ""); }));
  }
  button->setMenu(std::move(menu));
  job_button = OpenOnAction(bar.addWidget(std::move(button)));
}

// The button starts hidden with an empty menu. select_job shows it once RebuildViewMenu has filled
// in the entries and the label, so it stays hidden when the user has no job.
void qmk_viewdocuments_app::AddViewButton(webui::WToolBar& bar) {
  auto button = SplitButton("docs_view", "", "qmv/icons_o/16X16/table.png");
  auto menu = std::make_unique<webui::WPopupMenu>();
  view_menu = menu.get();
  button->setMenu(std::move(menu));
  button->hide();
  view_button = OpenOnAction(bar.addWidget(std::move(button)));
}

// Users who are not administrators get no such button. Each row of the table pairs an icon, a text
// and an object name with the method the entry runs, so a new option needs one more row.
void qmk_viewdocuments_app::AddOptionsButton(webui::WToolBar& bar) {
  if (!IsAdministrator()) return;
  auto button = SplitButton("docs_options", Loc("Opciones"), "qmv/icons_o/16X16/gearwheels.png");
  auto menu = std::make_unique<webui::WPopupMenu>();
  const std::vector<std::tuple<const char*, const char*, const char*, void (qmk_viewdocuments_app::*)()>> entries = {
      {"qmv/icons_o/16X16/table_selection_column.png", "Seleccionar columnas", "docs_select_columns",
       &qmk_viewdocuments_app::dlg_select_view_fields},
      {"qmv/icons_o/16X16/table.png", "Ordenar columnas", "docs_sort_columns",
       &qmk_viewdocuments_app::dlg_sort_columns},
      {"qmv/icons_o/16X16/find_text.png", "Filtro por defecto", "docs_def_filter",
       &qmk_viewdocuments_app::dlg_select_def_filter}};
  for (const auto& [icon, text, name, slot] : entries) {
    webui::WMenuItem* item = menu->addItem(icon, Loc(text));
    item->setObjectName(name);
    // A lambda cannot capture a structured binding before C++20, so the method pointer is copied
    // into an ordinary variable first.
    auto run = slot;
    item->triggered().connect(bindSafe([this, run](webui::WMenuItem*) { (this->*run)(); }));
  }
  button->setMenu(std::move(menu));
  options_button = OpenOnAction(bar.addWidget(std::move(button)));
}

std::unique_ptr<webui::WToolBar> qmk_viewdocuments_app::MainToolBar() {
  auto bar = std::make_unique<webui::WToolBar>();
  bar->setObjectName("docs_toolbar");
  bar->setMargin(webui::WLength(5), webui::Side::Top);
  AddJobButton(*bar);
  AddViewButton(*bar);
  AddOptionsButton(*bar);
  bar->addSeparator();
  auto refresh = std::make_unique<webui::WPushButton>();
  refresh->setObjectName("docs_refresh");
  refresh->addStyleClass(kButtonClasses);
  refresh->setIcon(webui::WLink("qmv/icons_o/16x16/refresh.png"));
  refresh->setToolTip(Loc("Refrescar"));
  refresh->setTabIndex(-1);
  refresh_button = bar->addButton(std::move(refresh));
  // Fills the table again for the present job and view, without going through select_job or
  // select_view.
  refresh_button->clicked().connect(bindSafe([this] { populate_current_view(); }));
  show_filters_button = AddToggle(*bar, "docs_show_filters", "qmv/icons_o/16x16/funnel.png", "Ver filtros", nullptr,
                                  "doc_view_filters", [this] { return static_cast<webui::WWidget*>(filter_bar); });
  show_sort_button = AddToggle(*bar, "docs_show_sort", "qmv/icons_o/16x16/sort_up_down_question.png", "Ver orden",
                               nullptr, "doc_view_sort", [this] { return static_cast<webui::WWidget*>(sort_bar); });
  show_actions_button = AddToggle(*bar, "docs_show_actions", "qmv/icons_o/16x16/tools.png", "Ver acciones", nullptr,
                                  "doc_view_action", [this] { return static_cast<webui::WWidget*>(action_bar); });
  show_viewer_button = AddToggle(*bar, "docs_show_viewer", "qmv/icons_o/16x16/document_text.png", "Ver visualizador",
                                 "Imagen", "doc_view_viewer", [this] { return viewer_widget_; });
  return bar;
}

// Puts the button straight into action_bar, so that member must be set before the first call;
// CreateAppView sets it just before FillActionBar.
webui::WPushButton* qmk_viewdocuments_app::AddAction(const char* name, const char* text, const char* icon,
                                                     const char* tooltip) {
  auto button = std::make_unique<webui::WPushButton>(Loc(text));
  button->setObjectName(name);
  button->addStyleClass(kButtonClasses);
  button->setIcon(webui::WLink(icon));
  if (tooltip) button->setToolTip(Loc(tooltip));
  return action_bar->addButton(std::move(button));
}

// Fills the bar of actions on documents. Opening and requesting use current_docid, while the
// history and the change of state read the table's selection. The last two groups depend on the
// user's rights.
void qmk_viewdocuments_app::FillActionBar() {
  qmv_user& user = App().user();
  open_button =
      AddAction("docs_open", "Ir al documento", "qmv/icons_o/16x16/folder_document2.png", "Abrir el lote/documento");
  open_button->setTabIndex(-1);
  // current_docid is read at the click and not when the bar is built, so the button follows the
  // latest selection.
  open_button->clicked().connect(bindSafe([this] { open_document(current_docid); }));
  request_button = AddAction("docs_request", "Solicitar lote", "qmv/icons_o/16x16/box_surprise.png", nullptr);
  request_button->clicked().connect(bindSafe([this] { request_batch(current_docid); }));
  action_bar->addSeparator();
  clear_search_button = AddAction("docs_clear_search", "Limpiar búsqueda", "qmv/icons_o/16x16/funnel.png",
                                  "Limpiar campos de búsqueda rápida");
  clear_search_button->addStyleClass("btn-warning");
  clear_search_button->setTabIndex(-1);
  // Hidden until UpdateButtonsState finds text in one of the search boxes.
  clear_search_button->hide();
  clear_search_button->clicked().connect(bindSafe([this] {
    // The boxes are cleared before the table is filled, so that the new query no longer sees the
    // old texts.
    clear_search_toolbar();
    populate_current_view();
  }));
  history_button =
      AddAction("docs_history", "Historial", "qmv/icons_o/16x16/scroll.png", "Ver historial del documento");
  history_button->setTabIndex(-1);
  history_button->clicked().connect(bindSafe([this] { show_document_history(); }));
  const bool administrator = IsAdministrator();
  // A missing parameter reads as an empty string and counts as refused; administrators do not need
  // it.
  if (administrator || user.get_param_value("perms.docstab.downloaddata", "") == "1") {
    action_bar->addSeparator();
    download_button =
        AddAction("docs_download", "Descargar datos", "qmv/icons_o/16x16/download.png", "Descargar datos");
    download_button->setTabIndex(-1);
    // Called after download_button is assigned, since the download is attached to that button.
    AttachDownload();
  }
  // The same condition as MaySetStatus, which Handle_Set_Status tests again at the click.
  if (administrator || user.get_param_value("perms.docstab.setbatchstatus", "") == "1") {
    action_bar->addSeparator();
    set_status_button = AddAction("docs_set_status", "Fijar estado del lote", "qmv/icons_o/16x16/tags.png", nullptr);
    set_status_button->clicked().connect(bindSafe([this] { Handle_Set_Status(); }));
  }
}

// Brings the four panels and their toggle buttons to the stored state. Neither pointer is tested,
// so this has to run after both toolbar and panels are built.
void qmk_viewdocuments_app::RestorePanels() {
  qmv_user& user = App().user();
  const std::vector<std::tuple<const char*, webui::WWidget*, webui::WPushButton*>> panels = {
      {"doc_view_action", action_bar, show_actions_button},
      {"doc_view_sort", sort_bar, show_sort_button},
      {"doc_view_filters", filter_bar, show_filters_button},
      {"doc_view_viewer", viewer_widget_, show_viewer_button}};
  for (const auto& [key, panel, button] : panels) {
    // The default is "1", so a user who has never switched a panel sees all four. A stored "0", as
    // AddToggle writes it, hides the panel and unchecks its button.
    const bool shown = user.get_param_value(key, "1") == "1";
    panel->setHidden(!shown);
    button->setChecked(shown);
  }
}

// Builds the screen from top to bottom and ends by selecting a job, which fills the table. Each
// widget is created as a unique_ptr, its raw pointer is kept in a member, and ownership then moves
// to the layout. The members therefore must not be deleted and are valid as long as the screen's
// widgets are.
int qmk_viewdocuments_app::CreateAppView(webui::WVBoxLayout* layout) {
  CNFLogAv log(kProgram, "qmk_viewdocuments_app::CreateAppView");
  auto screen = std::make_unique<webui::WVBoxLayout>();
  screen->setContentsMargins(0, 0, 0, 0);
  // Comes first because it also loads user_jobs_, and its toggle buttons must exist before
  // RestorePanels runs.
  auto main_bar = MainToolBar();
  auto filters = std::make_unique<webui::WToolBar>();
  filters->setObjectName("docs_filter_bar");
  // Insets inside the bars (a margin would push a full-width row past the window's edge).
  filters->addStyleClass("px-1");
  auto sorts = std::make_unique<webui::WToolBar>();
  sorts->setObjectName("docs_sort_bar");
  sorts->addStyleClass("px-1");
  auto actions = std::make_unique<webui::WToolBar>();
  actions->setObjectName("docs_action_bar");
  actions->addStyleClass("px-0");
  // The pointers are taken while the unique_ptrs still own the bars; after the moves below, get()
  // would return null. FillActionBar also needs action_bar at once.
  filter_bar = filters.get();
  sort_bar = sorts.get();
  action_bar = actions.get();
  FillActionBar();
  screen->addWidget(std::move(main_bar), 0);
  screen->addWidget(std::move(filters), 0);
  screen->addWidget(std::move(sorts), 0);
  screen->addWidget(std::move(actions), 0);

  auto view = std::make_unique<webui::WTableView>();
  view->setObjectName("docs_table");
  // Several rows can be selected together, which Handle_Set_Status uses to change many batches in
  // one go.
  view->setSelectionMode(webui::SelectionMode::Extended);
  view->setDragEnabled(false);
  view->setColumnResizeEnabled(true);
  view->setAlternatingRowColors(true);
  view->setSortingEnabled(false);  // the query sorts
  view->setRowHeight(26);
  view->selectionChanged().connect(bindSafe([this] { handle_selection_changed(); }));
  view->scrolled().connect(bindSafe([this](const webui::WScrollEvent& event) { handle_table_scrolled(event); }));
  view->columnResized().connect(
      bindSafe([this](int column, const webui::WLength& width) { Handle_ColumnResized(column, width); }));
  view->headerClicked().connect(
      bindSafe([this](int column, const webui::WMouseEvent& mouse) { Handle_ColumnHeaderClicked(column, mouse); }));
  auto canvas = std::make_unique<qmk_imagew_canvas>();
  canvas->setObjectName("docs_viewer");
  auto panes = std::make_unique<webui::WHBoxLayout>();
  table = panes->addWidget(std::move(view), 0);
  viewer = panes->addWidget(std::move(canvas), 1);
  // The same object as viewer under its base type, the form in which the toggle button and
  // RestorePanels handle panels.
  viewer_widget_ = viewer;
  // The table starts with 70 percent of the width, the viewer takes the rest, and the user can
  // drag the border between them.
  panes->setResizable(0, true, webui::WLength(70, webui::LengthUnit::Percentage));
  screen->addLayout(std::move(panes), 1);
  auto status_row = std::make_unique<webui::WVBoxLayout>();
  auto text = std::make_unique<webui::WText>();
  text->setObjectName("docs_status");
  text->setHeight(webui::WLength(15));
  status_text = status_row->addWidget(std::move(text), 0);
  status_row->setResizable(0, true);
  screen->addLayout(std::move(status_row), 0);

  RestorePanels();
  // Restores the last document before the table is filled, so that opening and requesting have a
  // document to act on before a row is selected.
  current_docid = App().user().get_param_value("current_docid", "");
  layout->addLayout(std::move(screen), 1);
  // Comes last because it leads to populate_current_view, which needs the table and bars in place.
  SelectInitialJob();
  return 1;
}

void qmk_viewdocuments_app::SelectInitialJob() {
  current_job = App().user().get_param_value("doc_view_job", "");
  // The stored job is used when it is still among the user's jobs. If "a@1" is stored but the list
  // now holds just "b@2", the screen opens on "b@2".
  if (!current_job.empty() && std::find(user_jobs_.begin(), user_jobs_.end(), current_job) != user_jobs_.end()) {
    select_job(current_job, "");
  } else if (!user_jobs_.empty()) {
    current_job = user_jobs_.front();
    select_job(current_job, "");
  } else {
    // Without jobs nothing is selected: the table is not filled from here and the view button
    // stays hidden.
    current_job.clear();
  }
}

// Builds a new menu for the job and puts it in place of the old one: first the commands for
// administrators, then the job's stored views. It may also change current_view_id, so select_job
// has to call it before select_view.
void qmk_viewdocuments_app::RebuildViewMenu(const std::string& job_id) {
  auto menu = std::make_unique<webui::WPopupMenu>();
  if (IsAdministrator()) {
    webui::WMenuItem* update =
        menu->addItem("qmv/icons_o/16X16/table_selection_block.png", Loc("Salvar cambios en la vista"));
    update->setObjectName("docs_view_update");
    update->triggered().connect(bindSafe([this](webui::WMenuItem*) {
      // With no current view there is nothing to update, so the same entry saves a new one.
      if (!current_view_id.empty())
        update_view();
      else
        save_as();
    }));
    webui::WMenuItem* save =
        menu->addItem("qmv/icons_o/16X16/table_selection_block.png", Loc("Salvar como nueva vista"));
    save->setObjectName("docs_view_save_as");
    save->triggered().connect(bindSafe([this](webui::WMenuItem*) { save_as(); }));
    webui::WMenuItem* remove = menu->addItem("qmv/icons_o/16X16/delete.png", Loc("Borrar vista actual"));
    remove->setObjectName("docs_view_delete");
    remove->triggered().connect(bindSafe([this](webui::WMenuItem*) { delete_current_view(); }));
    menu->addSeparator();
  }
  std::vector<std::pair<std::string, std::string>> views;  // id, name
  // A failed query is reported and the menu is still built, with whatever views were read before
  // the failure, so administrators keep their commands.
  try {
    qmk_recordset rs(App().client());
    rs.add_param_id("job", job_id);
    if (!rs.do_select("SELECT view_id, name FROM qmv_jobs_docviews WHERE job_id = :job ORDER BY name, view_id"))
      throw std::runtime_error(rs.last_error());
    for (; !rs.is_eof(); rs.move_next())
      views.push_back({WithoutBraces(rs.get_val_string("view_id")), rs.get_val_string("name")});
  } catch (const std::exception& e) {
    App().ReportDbError("qmk_viewdocuments_app::select_job", "database", e.what());
  }
  // When no view is remembered for this job, the first by name becomes the current one, and
  // select_job then passes it to select_view.
  if (current_view_id.empty() && !views.empty()) current_view_id = views.front().first;
  // This label stays when none of the listed views matches current_view_id, for example when the
  // job has no views yet.
  std::string label = Loc("Nueva vista");
  for (const auto& [id, name] : views) {
    // Ids are compared with varn_compare_ids and not as plain text. The empty test comes first, so
    // that no entry is marked while there is no current view.
    const bool current = !current_view_id.empty() && varn_compare_ids(id, current_view_id);
    webui::WMenuItem* item = menu->addItem(current ? "qmv/icons_o/16X16/check.png" : "", name);
    item->setObjectName("docs_view_entry");
    // An ordinary copy for the handler, because the binding id cannot be captured before C++20.
    const std::string view_id = id;
    item->triggered().connect(bindSafe([this, view_id](webui::WMenuItem*) { select_job(current_job, view_id); }));
    if (current) label = name;
  }
  view_menu = menu.get();
  view_button->setMenu(std::move(menu));
  view_button->actionButton()->setText(label);
}

// Makes a job current, with the given view or, when view is empty, the one last used in that job.
// The order matters: current_job is part of the parameter's name, RebuildViewMenu may pick a view,
// and select_view then loads it.
void qmk_viewdocuments_app::select_job(const std::string& job, const std::string& view) {
  CNFLogAv log(kProgram, "qmk_viewdocuments_app::select_job");
  current_job = job;
  // The name is built per job, for example "doc_view_current_view_facturas@12", so each job
  // remembers its own view. An empty result leaves the choice to RebuildViewMenu.
  current_view_id = !view.empty() ? view : App().user().get_param_value("doc_view_current_view_" + current_job, "");
  App().user().set_param("doc_view_job", job);
  if (job_button) job_button->actionButton()->setText(BeforeAt(job));
  RebuildViewMenu(AfterAt(job));
  select_view(current_view_id);
  view_button->show();
}

// Loads a view and fills the table. select_job passes current_view_id itself, so view_id may be a
// reference to that member: the assignment is then harmless, but after the clear() below view_id
// is empty too. For this reason the parameter must be stored before that point.
int qmk_viewdocuments_app::select_view(const std::string& view_id) {
  current_view_id = view_id;
  App().user().set_param("doc_view_current_view_" + current_job, view_id);
  // Resets the definition to the job's fields and default columns before the stored view is read,
  // so nothing of the previous view is carried over.
  prepare_view_fields();
  if (!load_current_view_fromXML()) {
    // The view did not load, so the screen carries on as a new, unsaved view: the label says so,
    // and the administrator's save entry will create a view instead of updating one.
    current_view_id.clear();
    if (view_button) view_button->actionButton()->setText(Loc("Nueva vista"));
  }
  prepare_search_toolbar();
  populate_current_view();
  return 1;
}

// Starts a new view definition from the job's catalogue of fields. user_lists is emptied first
// because the catalogue can refill it through the cache_list callback; clearing it afterwards
// would lose the lists just read.
void qmk_viewdocuments_app::prepare_view_fields() {
  user_lists.clear();
  view_ = varn_docview_definition();
  varn_docview_catalogue_input input;
  input.job_name = BeforeAt(current_job);
  input.entities = App().client().patterns_man().entities_AreThereEntities() != 0;
  input.translate = Loc;
  input.cache_list = [this](const std::string& list) { CacheExternalUserList(list); };
  // Gives the catalogue a way to report database errors in the same manner as this class does.
  input.report = [](const std::string& where, const std::string& what) {
    App().ReportDbError(where, "database", what);
  };
  view_.view_fields = varn_docview_catalogue(App().client(), input);
  // The default columns are derived from the fields of the line above, and the labels are rebuilt
  // after both lists are in place.
  view_.orderview_fields = varn_docview_default_display(view_.view_fields);
  view_.RebuildLabels();
}

// Reads a user list with its icons into the two caches. The rows are collected first and stored
// after the query. An error is reported and not passed on; the cached entries are then replaced by
// the rows read up to that point.
void qmk_viewdocuments_app::CacheExternalUserList(const std::string& list_name) {
  std::vector<std::pair<std::string, std::string>> rows;
  try {
    DbLease lease = App().client().db();
    DbCatalog catalog(*lease);
    // A list without a table of that name is not an error: the method returns and leaves the
    // caches alone.
    if (catalog.FindTable(list_name).empty()) return;
    qmk_recordset rs(App().client());
    if (!rs.do_select("SELECT user_value, user_icon FROM " + catalog.CheckedTable(list_name)))
      throw std::runtime_error(rs.last_error());
    for (; !rs.is_eof(); rs.move_next())
      rows.push_back({rs.get_val_string("user_value"), rs.get_val_string("user_icon")});
  } catch (const std::exception& e) {
    App().ReportDbError("qmk_viewdocuments_app::CacheExternalUserList", "database", e.what());
  }
  // The old entries go first, since push_back would otherwise append the same rows again on a
  // second call.
  user_lists.erase(list_name);
  user_list_icons.erase(list_name);
  for (const auto& [value, icon] : rows) {
    // The rows are kept twice: in query order, and by value for finding an icon. If a value comes
    // twice, say "A" with x.png and then "A" with y.png, the list holds both rows and the lookup
    // gives y.png.
    user_lists[list_name].push_back({value, icon});
    user_list_icons[list_name][value] = icon;
  }
}
