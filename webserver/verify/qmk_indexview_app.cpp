/*
 * Opens one batch for a session and puts together the screen on which its documents are worked
 * through. The constructor only prepares helper parts and timers; CreateAppView then checks the
 * user's right to the job, loads the batch and runs the build steps one after another. The steps
 * pass results on through the batch, the mode and the part structs for settings, toolbars, panels
 * and areas, so a step can rely only on widgets that an earlier one has stored there. Widgets
 * belong to the layouts they are added to, and the parts mostly keep plain pointers to them. If
 * the batch is refused or cannot be loaded, no widgets are built and an error screen is shown
 * instead.
 */
#include "qmk_indexview_app.h"

#include "qmk_batch_tableview.h"
#include "qmk_dblinks_panel.h"
#include "qmk_indexview_areas.h"
#include "qmk_indexview_clock.h"
#include "qmk_indexview_page_menu.h"
#include "qmk_indexview_settings.h"
#include "qmk_indexview_side_panels.h"
#include "qmk_indexview_toolbars.h"
#include "qmk_indexview_watchdog.h"
#include "qmk_indexview_widgets.h"
#include "qmk_side_panel.h"
#include "varn_batch_docs_thumb_big.h"
#include "varn_inputform.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/qmk_error_screen.h>
#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_htmldec.h>
#include <webserver/session/qmk_loc.h>

#include <common/PathUtils.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WContainerWidget.h>
#include <webui/WGridLayout.h>
#include <webui/WHBoxLayout.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WScrollArea.h>
#include <webui/WServer.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <charconv>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

// Gives "1" when there is no session or no user yet, so the constructor can run before
// CreateAppView makes its own check for a user.
std::string ZoomZonesParam() {
  qmk_app* app = qmk_app::instance();
  if (!app || !app->has_user()) return "1";
  std::string value;
  app->user().get_param("qmk_indexview_app_zoomzones", value, "1");
  return value;
}

// from_chars leaves the number untouched when it cannot convert, so empty text, "abc" and a value
// too large for int all give 0, while "12abc" gives 12. Leading blanks and a plus sign are not
// skipped: " 5" gives 0.
int ToInt(const std::string& text) {
  int number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

// A container with a fresh layout of type L, returned with both.
template <class L>
std::unique_ptr<webui::WContainerWidget> LayoutBox(L*& layout) {
  auto box = std::make_unique<webui::WContainerWidget>();
  // The box owns the layout and the caller gets a plain pointer to it. The pointer stays good when
  // the box is later moved into a parent, because only the unique_ptr moves, not the widget.
  layout = box->setLayout(std::make_unique<L>());
  layout->setContentsMargins(0, 0, 0, 0);
  return box;
}

}  // namespace

// Members are initialised in the order of their declaration, so MakePageMenu runs when the other
// parts exist but before the timers, the key connection and alive_, which are declared after
// page_menu_. The clock gets a function instead of a document because the form is made much later,
// in BuildRightColumn; until then the function returns null.
qmk_indexview_app::qmk_indexview_app()
    : app_(qmk_app::instance()),
      open_timer(true),
      settings_(std::make_unique<qmk_indexview_settings>()),
      toolbars_(std::make_unique<qmk_indexview_toolbars>()),
      panels_(std::make_unique<qmk_indexview_side_panels>()),
      areas_(std::make_unique<qmk_indexview_areas>()),
      watchdog_(std::make_unique<qmk_indexview_watchdog>()),
      clock_(std::make_unique<qmk_indexview_clock>([this] { return form ? form->document : nullptr; })),
      page_menu_(MakePageMenu()) {
  CNFLogAv log(kTraceModule, "qmk_indexview_app::qmk_indexview_app");
  zoom_zones = ZoomZonesFromParam(ZoomZonesParam());
  // Stays 1 through the whole build and is cleared on CreateAppView's last step, so handlers
  // triggered by the build can tell it from the operator's work. A refused view leaves it at 1.
  constructing = 1;
  toolbars_->user_buttons_timer = std::make_unique<webui::WTimer>();
  toolbars_->user_buttons_timer->timeout().connect([this] { handle_user_buttons_timer(); });
  // This timer repeats every 100 ms once started, while timer_thumbload fires once per start.
  // Neither is started here.
  timer_next_document = std::make_unique<webui::WTimer>();
  timer_next_document->setInterval(std::chrono::milliseconds(100));
  timer_next_document->timeout().connect([this] { handle_set_new_document(); });
  timer_thumbload = std::make_unique<webui::WTimer>();
  timer_thumbload->setInterval(std::chrono::milliseconds(250));
  timer_thumbload->setSingleShot(true);
  timer_thumbload->timeout().connect([this] { handle_thumbload_first(); });
}

int qmk_indexview_app::ZoomZonesFromParam(const std::string& value) {
  // As an integer conversion of the leading digits: "2x" is 2, "x" is 0.
  int number = 0;
  const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
  // Whatever is not 1 or 2 becomes 1: "0", "3" and empty text do, and so does a number too large
  // for int, which from_chars reports as an error.
  if (result.ec != std::errc() || number < 1 || number > 2) return 1;
  return number;
}

// For "/data/J7/B12/batch_config.xml" the folder is "/data/J7/B12", the batch key "B12", the job
// folder "/data/J7" and the job key "J7".
void qmk_indexview_app::LoadKeysFromPath(const std::string& path, std::string& job_key, std::string& batch_key) {
  const std::string batch_folder = GetFolderPart(path);
  batch_key = GetFileNamePart(batch_folder);
  // The extra 1 drops the separator before the batch key: 12 characters less 3 less 1 keeps the 8
  // of "/data/J7". When the folder is nothing but the key, the unsigned subtraction would wrap and
  // substr would return the whole text, making the batch key the job key too; the size test gives
  // an empty job key instead.
  const std::string job_folder =
      batch_folder.size() > batch_key.size() ? batch_folder.substr(0, batch_folder.size() - batch_key.size() - 1) : "";
  job_key = GetFileNamePart(job_folder);
}

// Each text is translated with its placeholder still in it and filled in afterwards, so the
// translation is looked up by a constant text and not by one that changes with the key or code.
std::string qmk_indexview_app::LoadFailureMessage(const std::function<std::string(const std::string&)>& translate,
                                                  int code, const std::string& batch_key) {
  std::string text;
  std::string argument;
  switch (code) {
    case C_Varnex_Batch::load_not_found:
      text = translate("El lote solicitado (%s) ya no existe");
      argument = webui::escapeHtml(batch_key);
      break;
    case C_Varnex_Batch::load_locked:
      text = translate("Error cargando el lote, el lote está bloqueado por otro usuario o proceso");
      break;
    case C_Varnex_Batch::load_closed:
      text = translate("El lote solicitado (%s) está cerrado y no se puede modificar");
      argument = webui::escapeHtml(batch_key);
      break;
    default:
      // Codes without a text of their own are shown by number. This branch returns by itself
      // because its placeholder is %d, not the %s that the shared ending replaces.
      text = translate("Error cargando el lote (err:%d), consulte con su administrador");
      argument = std::to_string(code);
      ReplacePlaceholder(text, "%d", argument);
      return "<h3>" + text + "</h3>";
  }
  ReplacePlaceholder(text, "%s", argument);
  return "<h3>" + text + "</h3>";
}

// The order of the steps matters: the load needs the job check, the settings need the loaded batch
// and the mode, and the builders branch on the settings. Filters, the simple view and the link
// rules come last because they work on finished widgets.
bool qmk_indexview_app::CreateAppView(webui::WVBoxLayout* layout, int screen_mode) {
  CNFLogAv log(kTraceModule, "qmk_indexview_app::CreateAppView");
  if (!app_ || !app_->has_user()) return false;
  StartLoadingDialog();
  mode = screen_mode;
  const qmk_open_batch wanted = app_->open_batch;
  // The || stops at the first failure, so a refused job never gets as far as loading its batch.
  // Both methods close the loading dialog and show their own error screen before returning false,
  // so nothing is left to report here.
  if (!MayWorkOnJob(wanted.job()) || !LoadBatch(wanted.job(), wanted.batch())) return false;
  // Started only after a successful load, when there is a batch to release.
  StartWatchdog();
  // Taken from the loaded batch rather than from the requested keys, so the session records what
  // it really holds.
  app_->held_batch = qmk_open_batch(batch->GetJobKey(), batch->GetBatchName());
  ReadSettings();
  ConnectWorkspaceKeys();
  BuildToolbarRow(layout);
  LogOpening();
  EndLoadingDialog();
  BuildWorkArea(layout);
  BuildTitle(layout);
  canvas->SetCursorMode(mode == 1 ? 1 : 2);
  ApplyFirstFilter();
  // btn_itag is read when the label is clicked, not when the signal is connected.
  if (form && panels_->btn_master)
    form->masterKeyLabelClicked.connect([this] { handle_show_master_panel(panels_->btn_itag); });
  // The table is built in any case; with grid_on_open at 0 it is just hidden, and its toolbar
  // button is unchecked to match.
  if (areas_->table_layout && settings_->grid_on_open == 0) {
    SetChecked(toolbars_->btn_table, false);
    areas_->table_box->hide();
  }
  // Must come before ApplyActionLink, which in the simple view relabels the back button created
  // here.
  if (settings_->simple_view) ApplySimpleView();
  ApplyActionLink();
  UpdateFollowErrorsTabButtons();
  UpdateStatusText();
  constructing = 0;
  return true;
}

std::unique_ptr<varn_progress_dialog> qmk_indexview_app::NewProgressDialog(const std::string& text, double maximum,
                                                                           const std::string& title) const {
  return app_->CreateProgressDialog(qmk_loc(*app_, title), qmk_loc(*app_, text), 0, maximum, false);
}

void qmk_indexview_app::StartLoadingDialog() {
  loading_dialog_ = NewProgressDialog("Cargando lote");
  app_->SetProgressApp(100, loading_dialog_.get());
}

void qmk_indexview_app::EndLoadingDialog() {
  // Makes the call harmless when the dialog is already closed, so failure paths and the normal
  // path can both use it.
  if (!loading_dialog_) return;
  // The application holds a plain pointer to the dialog, so it is taken away before the dialog is
  // destroyed.
  app_->SetProgressApp(10, nullptr);
  loading_dialog_.reset();
}

// Only jobs on the user's own list may be opened here: the batch key in the session may
// come from a link or a stored parameter.
bool qmk_indexview_app::MayWorkOnJob(const std::string& job_key) {
  C_Varnex_Job job(app_->client(), 0);
  // True here means "not refused" rather than "exists": without a loaded job there is no GUID to
  // look for in the list, and LoadBatch, called next, deals with the key.
  if (!app_->has_user() || job_key.empty() || !job.Load(job_key, "", 1, 0)) return true;  // Load reports it
  std::vector<std::string> jobs;
  std::vector<std::string> descriptions;
  qmv_user::get_user_job_list(app_->client(), app_->user(), "", jobs, descriptions);
  for (const std::string& entry : jobs) {
    // The id follows the last '@', so an '@' earlier in the entry does no harm: "Sales@North@G1"
    // is compared by "G1". An entry without '@' matches nothing.
    const std::size_t at = entry.rfind('@');
    if (at != std::string::npos && varn_compare_ids(entry.substr(at + 1), job.GetGuid())) return true;
  }
  CNFLogAv log(kTraceModule, "qmk_indexview_app::MayWorkOnJob");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
             "refused: job " + job.Name + " is not on the list of user " + app_->user().get_username());
  EndLoadingDialog();
  ShowFailureScreen(
      "<h3>" +
      webui::escapeHtml(qmk_loc(*app_, "Permisos de usuario no válidos, consultar con administrador de sistema.")) +
      "</h3>");
  return false;
}

bool qmk_indexview_app::LoadBatch(const std::string& job_key, const std::string& batch_key) {
  // The object is kept even when Load fails, since the error code is read from it below. A
  // non-null batch therefore does not prove a load; loaded_ does.
  batch = std::make_unique<C_Varnex_Batch>(app_->client(), 0, nullptr);
  if (batch->Load(job_key, batch_key, 0, 0, "")) {
    loaded_ = 1;
    return true;
  }
  EndLoadingDialog();
  const auto translate = [this](const std::string& text) { return qmk_loc(*app_, text); };
  ShowFailureScreen(LoadFailureMessage(translate, batch->GetLastLoadError(), batch_key));
  return false;
}

// The dispatcher clears the page after a refused view, so the error screen is shown by work
// posted to the session, which runs once the dispatcher is done (and this controller gone).
void qmk_indexview_app::ShowFailureScreen(const std::string& message) {
  // A visitor from a mail link is pointed back to the return path, with no caption and no
  // redirect. Others get the end-of-session title, a caption for signing in and a redirect to the
  // start page.
  const bool from_link = app_->origin_marker == "fromimaplink";
  const std::string title = qmk_loc(*app_, from_link ? "Atención" : "Fin de la sesión");
  const std::string target = from_link ? app_->return_path : std::string("/");
  const std::string caption = from_link ? std::string() : qmk_loc(*app_, "Entrar en el sistema");
  const int redirect = from_link ? 0 : 1;
  // Everything is captured by value and this is left out, because the controller may be destroyed
  // before the function runs.
  auto show = [title, message, target, caption, redirect] {
    qmk_error_screen().Show(title, message, target, caption, 1, redirect);
  };
  webui::WServer* server = webui::WServer::instance();
  // Without a server there is nothing to post to, so the screen is shown at once.
  if (!server) return show();
  server->post(app_->sessionId(), show);
  // The page asks again at once, and the posted screen rides on that answer.
  app_->addCommand({"sync"});
}

std::string qmk_indexview_app::JobParam(const std::string& key, const std::string& default_value) const {
  std::string value;
  // Falls back to the default before a batch with its job exists, so callers need no check of
  // their own.
  if (!batch || !batch->GetJob()) return default_value;
  qmk_job::get_param(app_->client(), batch->GetJob()->GetGuid(), key, value, default_value, 0);
  return value;
}

// Needs a successfully loaded batch, since it uses the job directly, and a mode already set, since
// that overrides one of the settings.
void qmk_indexview_app::ReadSettings() {
  C_Varnex_Job& job = *batch->GetJob();
  panels_->has_dblinks = job.IsXPanelActive("Cvarn_xdbPanel.1") == 1;
  panels_->has_tables = job.IsXPanelActive("varn_xaccgridPanel.1") == 1;
  panels_->has_itag_fields = !job.itag_fields.empty();
  panels_->has_master_keys = job.MasterKeyActive() || !job.masterkeys.empty();
  const std::string& type = app_->user().get_usrtype();
  panels_->can_edit_templates = type == "admin" || type == "editor";
  // An indexer gets the simple view whatever the job says; for other users the job parameter
  // decides, and a value that is not a number counts as 0.
  settings_->simple_view = type == "indexer" ? 1 : ToInt(JobParam("input_view_operator_simple_view", "0"));
  // Template mode needs the full screen, so it overrides even the indexer rule. side_bar is
  // derived from the result and must follow: an indexer has simple_view 1 and side_bar 0 in mode
  // 0, but 0 and 1 in mode 1.
  if (mode == 1) settings_->simple_view = 0;
  panels_->side_bar = settings_->simple_view == 0 ? 1 : 0;
  settings_->grid_on_open = ToInt(JobParam("input_view_gridonopen", "0"));
  // Only the exact text "1" permits moving or deleting. The default is "1", so a job that does not
  // set the parameter permits both.
  settings_->allow_move = JobParam("input_allows_moveonindexview", "1") == "1";
  settings_->allow_delete = JobParam("input_allows_deleteonindexview", "1") == "1";
}

void qmk_indexview_app::LogOpening() {
  batch->OnBatchOpen_Recipients();
  const std::string description = batch->GetJobName() + "/" + batch->GetBatchName();
  const std::string& user = app_->user().id();
  // The opening is logged twice against the batch's GUID and once against the job's, so it can be
  // found from either object.
  qmv_user::log_user_activity(app_->client(), user, "UserEnter_IndexView", description, 1, batch->GetGuid(), "batch",
                              0.0);
  qmv_user::log_user_activity(app_->client(), user, "UserOpenBatch", description, 1, batch->GetGuid(), "batch", 0.0);
  qmv_user::log_user_activity(app_->client(), user, "UserOpenBatch", description, 1, batch->GetJob()->GetGuid(), "job",
                              0.0);
}

void qmk_indexview_app::BuildToolbarRow(webui::WVBoxLayout* root) {
  webui::WVBoxLayout* row = nullptr;
  auto box = LayoutBox(row);
  box->setObjectName("qmk_toolbar_row");
  toolbars_->main_toolbar = row->addWidget(std::make_unique<webui::WToolBar>());
  toolbars_->main_toolbar->setObjectName("qmk_main_toolbar");
  toolbars_->main_toolbar->addStyleClass("mt-1");  // a "style" attribute would override hiding
  // Both calls work on main_toolbar, so it has to be stored first; the home button is made before
  // the other controls.
  CreateMainToolbar();
  FillMainToolbar();
  root->addWidget(std::move(box), 0);
}

// The page under the toolbar: thumbnails, centre column and right column over the batch
// table.
void qmk_indexview_app::BuildWorkArea(webui::WVBoxLayout* root) {
  auto main = LayoutBox(areas_->main_layout);
  auto work = LayoutBox(areas_->work_layout);
  work->setObjectName("qmk_work_area");
  work->addStyleClass("qmk-page-room");
  BuildThumbsColumn(areas_->work_layout);
  BuildCentreColumn(areas_->work_layout);
  BuildRightColumn(areas_->work_layout);
  // Adds to the thumbnail column and the right column, so both must be built by now.
  BuildTemplatePanels();
  // Stretch 1 here against 0 for the table gives the working area all height that the table's
  // fixed band leaves.
  areas_->main_layout->addWidget(std::move(work), 1);
  auto table = std::make_unique<webui::WContainerWidget>();
  table->setObjectName("qmk_batch_table");
  table->addStyleClass("m-0 p-0 qmk-band qmk-band-capped");
  // Its rows scroll inside: the table takes a fixed band under the working area.
  table->setHeight(webui::WLength(250));
  // Added to the page before BuildBatchTable runs, because that method sets its layout on
  // table_box.
  areas_->table_box = areas_->main_layout->addWidget(std::move(table), 0);
  BuildBatchTable();
  root->addWidget(std::move(main), 1);
}

// The batch's documents as a table under the working area, with the workspace's filters.
void qmk_indexview_app::BuildBatchTable() {
  areas_->table_view = std::make_unique<qmk_batch_tableview>(batch.get());
  areas_->table_layout = areas_->table_box->setLayout(areas_->table_view->CreateView(1));
  const std::pair<webui::WPushButton*, const char*> filters[] = {
      {areas_->table_view->bt_all, "all"},
      {areas_->table_view->bt_to_index, "only_ready_to_index"},
      {areas_->table_view->bt_errors, "onlyerrors"},
      {areas_->table_view->bt_indexed, "onlyindexed"},
  };
  for (const auto& [button, value] : filters) {
    // A filter button the table view did not create is skipped.
    if (!button) continue;
    // The click comes long after this loop has ended, so the handler keeps its own copy of the
    // filter name.
    const std::string filter = value;
    button->clicked().connect([this, filter] { handle_SetFilters(filter); });
  }
  // Operators in the simple view get the table without the reprocess and column tools.
  if (!settings_->simple_view && areas_->table_view->toolbar) {
    webui::WToolBar* toolbar = areas_->table_view->toolbar;
    AddSeparator(toolbar);
    AddToolButton(toolbar, "Reprocesar documentos", "Reprocesar todos los documentos de la búsqueda actual",
                  "qmv/icons_o/16x16/eye_scan.png")
        ->clicked()
        .connect([this] { handle_reprocess_selected_documents(); });
    AddSeparator(toolbar);
    AddToolButton(toolbar, "Columnas", "Permite mostrar/ocultar columnas de la vista",
                  "qmv/icons_o/16x16/table_selection_column.png")
        ->clicked()
        .connect([this] { areas_->table_view->ShowColumnsDialog(); });
  }
  areas_->table_view->document_selected().connect(
      [this](varn_item* document) { handle_ondocument_selected(document); });
}

// The column holds the thumbnail strip; template mode and the simple view put their
// parts above it.
void qmk_indexview_app::BuildThumbsColumn(webui::WHBoxLayout* work) {
  auto column = LayoutBox(areas_->thumbs_column);
  column->setObjectName("qmk_thumbs");
  // One column of 124-pixel cells beside its scroll bar: the strip's area reports its size
  // to the strip, so its width must not come from the thumbnails it holds.
  column->setWidth(webui::WLength(150));
  // The strip borrows the batch through a plain pointer, as do the batch table, the form and the
  // template panels. The batch must therefore outlive them; it is declared before their owners, so
  // it is destroyed after them.
  areas_->thumbs = std::make_unique<varn_batch_docs_thumb_big>(batch.get(), 1.0);
  // The menu is offered when at least one of moving and deleting is permitted; with neither, its
  // signal is not connected below either.
  areas_->thumbs->show_drop_down = settings_->allow_move || settings_->allow_delete ? 1 : 0;
  areas_->thumbs->columns = 1;
  areas_->thumbs->exclusive_click = 1;
  areas_->thumbs->fixed_columns = 1;
  auto strip = std::make_unique<webui::WContainerWidget>();
  areas_->thumbs_layout = strip->setLayout(areas_->thumbs->CreateView());
  // The column's width is for the cells and the scroll bar; margins would cut the cells.
  areas_->thumbs_layout->setContentsMargins(0, 0, 0, 0);
  // The strip takes the column's height left under the parts put above it and scrolls in it.
  areas_->thumbs_column->addWidget(std::move(strip), 1);
  areas_->thumbs->image_selected.connect([this](WImageThumb* thumb) { Handle_Page_Selected(thumb); });
  if (areas_->thumbs->show_drop_down) {
    areas_->thumbs->image_menu.connect(
        [this](WImageThumb* thumb, webui::WMouseEvent event) { Handle_drop_down_menu_clicked(thumb, event); });
  }
  areas_->thumbs_box = work->addWidget(std::move(column), 0);
}

void qmk_indexview_app::BuildCentreColumn(webui::WHBoxLayout* work) {
  auto centre = LayoutBox(areas_->centre_layout);
  centre->setObjectName("qmk_centre_column");
  auto page_canvas = std::make_unique<qmk_imagew_canvas>();
  page_canvas->template_mode = mode;
  // The simple view shows the page without editing on the canvas.
  page_canvas->SetEditMode(settings_->simple_view ? 0 : 1);
  page_canvas->setWidth(webui::WLength(900));
  page_canvas->addStyleClass("qmk-page-room");
  // The layout owns the canvas and the member is a plain pointer, null until this line. Code that
  // uses the canvas, such as ConnectCanvasSignals and SetCursorMode, has to run later.
  canvas = areas_->centre_layout->addWidget(std::move(page_canvas), 1);
  BuildTablePanel();
  work->addWidget(std::move(centre), 1);
}

// Top to bottom: actions, simple toolbar, side toolbar, custom actions, the form and the
// hidden side panels, the status texts.
void qmk_indexview_app::BuildRightColumn(webui::WHBoxLayout* work) {
  auto right = LayoutBox(areas_->right_layout);
  right->setObjectName("qmk_right_column");
  areas_->right_layout->setSpacing(2);
  right->setWidth(webui::WLength(380));
  toolbars_->actions_toolbar = areas_->right_layout->addWidget(std::make_unique<webui::WToolBar>());
  toolbars_->simple_toolbar = areas_->right_layout->addWidget(std::make_unique<webui::WToolBar>());
  toolbars_->simple_toolbar->hide();
  for (webui::WToolBar* toolbar : {toolbars_->actions_toolbar, toolbars_->simple_toolbar}) {
    toolbar->setWidth(webui::WLength(380));
    toolbar->addStyleClass("me-1");
  }
  CreateDocumentButtons();
  AddActionsToolbar2();
  AddActionsToolbarSmpl();
  // The side toolbar is built when at least one panel could be reached from it. That can hold in
  // the simple view too, for example with database links, and ApplySimpleView then hides it.
  if (panels_->has_dblinks || panels_->has_master_keys || panels_->has_itag_fields || panels_->side_bar ||
      panels_->can_edit_templates)
    BuildSideToolbar();
  CreateUserButtons();
  form = std::make_unique<varn_inputform>(batch.get());
  form->mode = mode;
  // CreateView returns a plain pointer; wrapping it hands ownership to the layout.
  areas_->entry_view = areas_->right_layout->addWidget(
      std::unique_ptr<webui::WContainerWidget>(form->CreateView(mode, settings_->simple_view)), 1);
  ConnectFormSignals();
  ConnectCanvasSignals();
  // The side panels depend on the side toolbar, so without one they are not created.
  if (panels_->side_toolbar) CreateSidePanels();
  BuildStatusBox();
  areas_->right_box = work->addWidget(std::move(right), 0);
}

void qmk_indexview_app::BuildStatusBox() {
  auto box = std::make_unique<webui::WContainerWidget>();
  box->setStyleClass("centered");
  box->setObjectName("qmk_status_box");
  // Filled from 5 down to 0, so index 5 is the first text in the box and index 0 the last. Code
  // that picks a text by index must count from the end.
  for (int index = 5; index >= 0; --index) areas_->status_texts[index] = box->addNew<webui::WText>();
  areas_->status_box = areas_->right_layout->addWidget(std::move(box), 0);
}

void qmk_indexview_app::BuildTemplatePanels() {
  if (mode != 1) return;
  panels_->type_tasks = qmk_create_side_panel(qmk_side_panel_kind::doctype_tasks, "varn_doctype_config_tasks");
  panels_->type_tasks->batch = batch.get();
  panels_->type_tasks->typeSelected.connect([this](const std::string& selection) { handle_OnSelectedType(selection); });
  auto tasks_scroll = std::make_unique<webui::WScrollArea>();
  auto tasks_view = panels_->type_tasks->CreateView();
  // The plain pointer is taken before the view is moved into the scroll area, which leaves
  // tasks_view empty.
  panels_->type_tasks_view = tasks_view.get();
  tasks_scroll->setWidget(std::move(tasks_view));
  // Position 0 puts the tasks above the thumbnail strip that BuildThumbsColumn has already added.
  panels_->type_tasks_scroll = areas_->thumbs_column->insertWidget(0, std::move(tasks_scroll));
  panels_->type_props = qmk_create_side_panel(qmk_side_panel_kind::doctype_props, "varn_doctype_props");
  panels_->type_props->batch = batch.get();
  panels_->type_props->typeUpdated.connect([this] { handle_OnUpdatedType(); });
  panels_->type_props->typeUpdatedReprocess.connect([this] { handle_document_reprocess(); });
  panels_->type_props->refineTypeByTextStarted.connect([this] {
    handle_OnStartRefineTypeByText();
    Activation();
  });
  auto props_scroll = std::make_unique<webui::WScrollArea>();
  props_scroll->setHeight(webui::WLength(225));
  props_scroll->setWidget(panels_->type_props->CreateView());
  // Appended after the right column is complete, so the properties stand below the status texts.
  panels_->type_props_scroll = areas_->right_layout->addWidget(std::move(props_scroll));
}

void qmk_indexview_app::BuildTitle(webui::WVBoxLayout* root) {
  std::string title = qmk_loc(*app_, mode == 0 ? "Entrada de datos en el lote '{1}' del trabajo '{2}'"
                                               : "Configurar lote '{1}' del trabajo '{2}'");
  // The placeholders are numbered so that a translation may put them in another order. Batch "B12"
  // of job "J7" gives "Entrada de datos en el lote 'B12' del trabajo 'J7'" in data entry.
  ReplacePlaceholder(title, "{1}", _htmldec(batch->GetName()));
  ReplacePlaceholder(title, "{2}", _htmldec(batch->GetJobName()));
  if (!batch->GetBatchEntityID().empty())
    title += " " + _htmldec(qmk_loc(*app_, "Entidad") + ": ") + batch->GetBatchEntityID();
  auto grid_box = LayoutBox(areas_->title_grid);
  grid_box->setObjectName("qmk_title_row");
  // The title keeps a margin from the window's edges.
  areas_->title_grid->setContentsMargins(9, 3, 9, 3);
  areas_->title_grid->setColumnStretch(0, 0);
  areas_->title_grid->setColumnStretch(1, 0);
  // Plain text: decoded names show as the characters they stand for, never as markup.
  areas_->title_text =
      areas_->title_grid->addWidget(std::make_unique<webui::WText>(title, webui::TextFormat::Plain), 0, 0);
  areas_->title_text->setObjectName("qmk_indexview_title");
  areas_->title_text2 = areas_->title_grid->addWidget(std::make_unique<webui::WText>(), 0, 1);
  root->addWidget(std::move(grid_box), 0);
}

void qmk_indexview_app::ApplyFirstFilter() {
  // The first match wins: a document type to review, then a single document, then all documents
  // for template mode or a job that asks for it, and otherwise those ready to index.
  if (!app_->doctype_review.empty()) {
    handle_SetFiltersDocType(app_->doctype_review);
  } else if (!app_->document_filter.empty()) {
    // The handler takes a reference, so it is given a local copy that stays valid if the session's
    // field changes during the call. The field is cleared afterwards, so the filter applies to one
    // opening only.
    const std::string document = app_->document_filter;
    handle_SetFiltersDocId(document);
    app_->document_filter.clear();
  } else if (mode == 1 || JobParam("input_view_viewalldocs_on_open", "0") == "1") {
    handle_SetFilters("all");
  } else {
    handle_SetFilters("only_ready_to_index");
  }
}

void qmk_indexview_app::ApplySimpleView() {
  toolbars_->simple_toolbar->show();
  toolbars_->main_toolbar->hide();
  // This toolbar is optional, unlike the others hidden here, so it is tested first.
  if (panels_->side_toolbar) panels_->side_toolbar->hide();
  toolbars_->actions_toolbar->hide();
  const std::string back = qmk_loc(*app_, app_->return_path == "/Dashboard" ? "Pizarra" : "Volver");
  auto back_button = std::make_unique<webui::WPushButton>(back);
  // The pointer is stored before the button moves into the column; ApplyActionLink uses it to
  // change the caption.
  toolbars_->btn_back_simple = back_button.get();
  toolbars_->btn_back_simple->setIcon(webui::WLink("qmv/icons_o/24x24/navigate_left2.png"));
  toolbars_->btn_back_simple->setStyleClass("btn-primary");
  toolbars_->btn_back_simple->setObjectName("qmk_back_simple");
  toolbars_->btn_back_simple->clicked().connect([this] { Handle_Batches_Home(); });
  auto finish_button = std::make_unique<webui::WPushButton>(qmk_loc(*app_, "Finalizar"));
  toolbars_->btn_finish_simple = finish_button.get();
  toolbars_->btn_finish_simple->setIcon(webui::WLink("qmv/icons_o/24x24/data_shared.png"));
  toolbars_->btn_finish_simple->setStyleClass("qmv_lines_split_btn");
  toolbars_->btn_finish_simple->clicked().connect([this] { handle_Finish_NextSteep(); });
  // Positions 0 and 1 put the back button first and the finish button second, both above the
  // strip. They cannot clash with the template tasks, which also go to position 0, because
  // template mode turns the simple view off.
  areas_->thumbs_column->insertWidget(0, std::move(back_button));
  areas_->thumbs_column->insertWidget(1, std::move(finish_button));
}

void qmk_indexview_app::ApplyActionLink() {
  if (app_->origin_marker != "fromimaplink") return;
  // Any value other than "0" keeps the usual way back for visitors from a mail link; by default
  // the button closes instead.
  if (JobParam("input_view_gobackonlinks", "0") != "0") return;
  settings_->close_on_back = 1;
  // Picks the back button that the current view shows, since the simple view hides the main
  // toolbar with its home button.
  webui::WPushButton* back = settings_->simple_view ? toolbars_->btn_back_simple : toolbars_->btn_home;
  if (back) back->setText(qmk_loc(*app_, "Cerrar"));
}
