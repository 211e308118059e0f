/*
 * Builds and runs the screen where a batch receives its pages or is prepared for classification.
 * CreateAppView() takes the request from the application object, opens a new batch in mode 0 or
 * the chosen one otherwise, and lays out toolbar, page strip and viewer; a batch that cannot be
 * opened gives a refusal line instead. The open batch is the state the methods share, and it is
 * null after a refusal, as are the widgets not built then. Signals from buttons, strip and timer
 * later drive the viewer, the saved preferences, the status texts and the finish button.
 */
#include "qmk_pre_class.h"

#include "qmk_pre_class_rules.h"
#include "qmk_pre_class_watchdog.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_helpers.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>
#include <webserver/verify/qmk_indexview_widgets.h>
#include <webserver/verify/varn_batch_docs_thumb_big.h>

#include <common/HtmlEscape.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/qmk_batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WGridLayout.h>
#include <webui/WHBoxLayout.h>
#include <webui/WMenuItem.h>
#include <webui/WPopupMenu.h>
#include <webui/WPushButton.h>
#include <webui/WSplitButton.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WToolBar.h>
#include <webui/WVBoxLayout.h>

#include <chrono>
#include <cstdlib>
#include <set>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

std::string JobParam(qmk_app& app, const std::string& job_id, const std::string& key, const std::string& fallback) {
  std::string value;
  qmk_job::get_param(app.client(), job_id, key, value, fallback, 0);
  return value;
}

}  // namespace

qmk_pre_class::qmk_pre_class() : work_timer_(true), watchdog_(std::make_unique<qmk_pre_class_watchdog>()) {}

// One filled text is enough, so a job chosen without a typed name still counts; only when all
// three are empty does CreateAppView() return 0 for lack of a request.
bool qmk_pre_class::HoldsBatchRequest(const std::string& job_text, const std::string& batch_name,
                                      const std::string& batch_config_path) {
  return !job_text.empty() || !batch_name.empty() || !batch_config_path.empty();
}

std::string qmk_pre_class::Loc(const std::string& text) const { return qmk_loc(*app_, text); }

// The dashboard's job for a new batch, else the open batch's job.
std::string qmk_pre_class::JobId() const {
  // The batch is tested first because this also runs without one, from BuildEntityButton() after a
  // failed open. In mode 0 the job the dashboard asked for is used even while a batch is open.
  if (batch_ && batch_->GetJob() && mode_ != 0) return batch_->GetJob()->GetGuid();
  return qmk_job_key_parts(app_->batch_job_text).second;
}

std::string qmk_pre_class::JobName() const {
  if (batch_ && batch_->GetJob() && mode_ != 0) return batch_->GetJob()->Name;
  return qmk_job_key_parts(app_->batch_job_text).first;
}

void qmk_pre_class::LogBatchActivity(const std::string& activity, const std::string& description, int code,
                                     const std::string& object_id, const std::string& object_type) {
  // The entry is filed under the user's id, so without a user nothing is logged.
  if (!app_->has_user()) return;
  qmv_user::log_user_activity(app_->client(), app_->user().id(), activity, description, code, object_id, object_type,
                              work_timer_.GetTimeInSeconds());
}

// Returns 0 with nothing built when there is no application object, no layout or no request.
// Otherwise it returns 1, also when the batch could not be opened and the refusal is shown.
int qmk_pre_class::CreateAppView(webui::WVBoxLayout* layout, int mode) {
  CNFLogAv log(kTraceModule, "qmk_pre_class::CreateAppView");
  app_ = qmk_app::instance();
  if (!app_ || !layout ||
      !HoldsBatchRequest(app_->batch_job_text, app_->create_batch_name, app_->open_batch.config_path()))
    return 0;
  mode_ = mode;
  // Refits the canvas 500 ms after the last of a burst of size changes.
  zoom_timer_ = std::make_unique<webui::WTimer>();
  zoom_timer_->setInterval(std::chrono::milliseconds(500));
  zoom_timer_->timeout().connect([this] { handle_zoom_timer(); });
  auto header = std::make_unique<webui::WVBoxLayout>();
  header->setContentsMargins(0, 0, 0, 0);
  // The raw pointer stays valid after the move below, since the outer layout then owns the object;
  // BuildTitle() and BuildRefusal() still add to it later.
  header_ = header.get();
  auto toolbar = std::make_unique<webui::WToolBar>();
  toolbar->setObjectName("qmk_pre_class_toolbar");
  toolbar->setMargin(webui::WLength(5), webui::Side::Top | webui::Side::Left | webui::Side::Right);
  main_toolbar_ = header_->addWidget(std::move(toolbar));
  layout->addLayout(std::move(header), 0);

  const bool opened = mode_ == 0 ? OpenNewBatch() : OpenExistingBatch();
  // Has to follow the opening, which sets entity_id_ for an existing batch. It runs before the
  // test for failure, but only BuildMainToolbar() puts the button on the screen, so after a
  // refusal entity_holder_ simply keeps it.
  BuildEntityButton();
  if (!opened || !batch_) {
    BuildRefusal(layout);
    Activation();
    return 1;
  }
  SetUploadContext(app_, batch_.get());
  qmk_pre_class_start_watchdog(*this, *watchdog_, mode_ != 0, alive_);
  app_->held_batch = qmk_open_batch(batch_->GetJobKey(), batch_->GetBatchName());
  BuildMainToolbar();
  BuildTitle(header_);
  BuildWorkArea(layout);
  UpdateStatusText();
  if (canvas_) page_added().connect([this](const std::string& file) { OnFilePreviewRecived(file); });
  Activation();
  return 1;
}

void qmk_pre_class::OnFilePreviewRecived(const std::string& file) {
  CNFLogAv log(kTraceModule, "qmk_pre_class::OnFilePreviewRecived");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, "scanned page " + file);
}

// Mode 0: the batch of the typed name (reopened when it exists), or a new one named by the job.
bool qmk_pre_class::OpenNewBatch() {
  const std::string job_key = app_->batch_job_text;
  const bool typed = !app_->create_batch_name.empty();
  job_ = std::make_unique<C_Varnex_Job>(app_->client(), 0);
  if (!job_->Load(job_key, "", typed ? 1 : 0, 0)) {
    job_.reset();
    return false;
  }
  bool opened = false;
  if (typed) {
    batch_name_ = qmk_new_batch_name(app_->create_batch_name, job_->Current_BatchName());
    batch_ = std::make_unique<C_Varnex_Batch>(app_->client(), 0);
    job_->BatchName_Inc();
    opened = batch_->Load(job_key, batch_name_, 0, 1, "increation") != 0;
  } else {
    // Without a typed name the batch is made from the job object, and its name is read back only
    // after Save(); in the typed branch the name is known before loading.
    batch_ = std::make_unique<C_Varnex_Batch>(app_->client(), 0, job_.get());
    job_->BatchName_Inc();
    batch_->SetEdited();
    opened = batch_->Save("increation") != 0;
    batch_name_ = batch_->GetName();
  }
  if (!opened) {
    CNFLogAv log(kTraceModule, "qmk_pre_class::OpenNewBatch");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
               "cannot open batch " + batch_name_ + ": " + batch_->GetLastErrorText());
    // The error text is read above, before the batch is dropped. A null batch is what makes
    // CreateAppView() show the refusal; batch_name_ stays set because that line names it.
    batch_.reset();
    return false;
  }
  // The user who makes the batch owns it (the lists of "own batches" go by the owner).
  if (app_->has_user()) qmk_batch::set_batch_owner(app_->client(), app_->user().id(), batch_->GetGuid());
  LogBatchActivity("UserBatchUploadStarted", batch_->GetName(), 1, batch_->GetGuid(), "batch");
  return true;
}

// Modes 1 and 2: the batch the dashboard's list chose.
bool qmk_pre_class::OpenExistingBatch() {
  const qmk_open_batch& chosen = app_->open_batch;
  // Set before loading, so that the refusal line can name the batch when the load fails.
  batch_name_ = chosen.batch();
  batch_ = std::make_unique<C_Varnex_Batch>(app_->client(), 0);
  qmk_progress_scope progress(*app_, Loc("Progreso"), Loc("Cargando lote"));
  progress.attach(10);
  C_PreciseTimer timer(true);
  const bool loaded = batch_->Load(chosen.job(), chosen.batch(), 0, 1, "") != 0;
  const std::string description = qmk_job_key_parts(chosen.job()).first + "/" + chosen.batch();
  if (loaded) {
    // Read once, before the log calls, so that all three entries carry the same number and it
    // covers the loading alone.
    const double seconds = timer.GetTimeInSeconds();
    if (app_->has_user()) {
      const std::string& user = app_->user().id();
      qmv_user::log_user_activity(app_->client(), user, "UserOpenBatch", description, 1, batch_->GetGuid(), "batch",
                                  seconds);
      qmv_user::log_user_activity(app_->client(), user, "UserOpenBatch", description, 1, batch_->GetJob()->GetGuid(),
                                  "job", seconds);
      qmv_user::log_user_activity(app_->client(), user, "UserEnter_PreClassificationView", description, 1,
                                  batch_->GetGuid(), "batch", seconds);
    }
  } else {
    // A failed load is logged against the job id from the request, as there is no loaded batch to
    // take an id from.
    if (app_->has_user())
      qmv_user::log_user_activity(app_->client(), app_->user().id(), "ErrorLoadingBatch", description, 1,
                                  qmk_job_key_parts(chosen.job()).second, "job", timer.GetTimeInSeconds());
    batch_.reset();
  }
  progress.close();
  if (batch_) entity_id_ = batch_->GetBatchEntityID();
  return loaded;
}

// Caption and tool tip go through Loc() here, so callers pass them untranslated. An empty caption,
// tool tip or icon leaves that part out. The toolbar owns the button; the returned pointer only
// refers to it.
webui::WPushButton* qmk_pre_class::AddButton(webui::WToolBar* toolbar, const std::string& caption,
                                             const std::string& tooltip, const std::string& icon,
                                             const std::string& name) {
  auto button = std::make_unique<webui::WPushButton>(caption.empty() ? std::string() : Loc(caption));
  if (!tooltip.empty()) button->setToolTip(Loc(tooltip));
  if (!icon.empty()) button->setIcon(webui::WLink(icon));
  button->setStyleClass("btn-light btn-sm");
  button->setObjectName(name);
  return toolbar->addButton(std::move(button));
}

void qmk_pre_class::AddHomeButton() {
  home_button_ =
      AddButton(main_toolbar_, "Inicio", "Ir al menu principal", "qmv/icons_o/16x16/home.png", "qmk_pre_class_home");
  home_button_->clicked().connect([this] { Handle_Batches_Home(); });
  AddSeparator(main_toolbar_);
}

// BuildMainToolbar() does not run after a refusal, so the home button is added here, in mode 0 as
// well, where the normal toolbar has none.
void qmk_pre_class::BuildRefusal(webui::WVBoxLayout* layout) {
  AddHomeButton();
  // Plain format keeps a batch name such as "a<b" from being read as markup.
  auto line = std::make_unique<webui::WText>(
      qmk_fill_text(Loc("El lote %s esta bloqueado por otro proceso."), {batch_name_}), webui::TextFormat::Plain);
  line->setObjectName("qmk_pre_class_refused");
  line->setMargin(webui::WLength(10));
  header_->addWidget(std::move(line));
  layout->addStretch(1);
}

// Without a user or with an empty entity list no button is made and entity_button_ stays null,
// which select_Entity() and BuildMainToolbar() test for.
void qmk_pre_class::BuildEntityButton() {
  if (!app_->has_user()) return;
  // Read before the first select_Entity() call, because in mode 0 that call overwrites the stored
  // value.
  const std::string last = app_->user().get_param_value("entity_last_batch_created_" + JobName(), "");
  std::vector<std::string> ids;
  std::vector<std::string> names;
  qmv_user::get_user_entities_list(app_->client(), app_->user(), ids, names);
  if (ids.empty()) return;
  auto button = std::make_unique<webui::WSplitButton>(Loc("Entidad"));
  button->setObjectName("qmk_pre_class_entity");
  entity_button_ = button.get();
  // Owns the button until BuildMainToolbar() moves it onto the toolbar; entity_button_ only refers
  // to it.
  entity_holder_ = std::move(button);
  auto menu = std::make_unique<webui::WPopupMenu>();
  const std::string forced = JobParam(*app_, JobId(), "input_force_entity_batches", "0");
  // The choice of no entity is offered only when the job does not force one.
  if (forced == "0") {
    webui::WMenuItem* none = menu->addItem("qmv/icons_o/16x16/office_building2_delete.png", Loc("Sin entidad"));
    none->setObjectName("qmk_entity_none");
    none->triggered().connect([this](webui::WMenuItem*) { select_Entity("", ""); });
  }
  bool preselected = false;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Copies for the menu handler, which runs long after the local lists of this method are gone.
    const std::string id = ids[i];
    const std::string name = names[i];
    webui::WMenuItem* item =
        menu->addItem("qmv/icons_o/16x16/office_building2.png", qmk_fill_text("%s (%s)", {id, name}));
    item->setToolTip(Loc("Seleccionar entidad"));
    item->setObjectName("qmk_entity_" + std::to_string(i));
    item->triggered().connect([this, id, name](webui::WMenuItem*) { select_Entity(id, name); });
    if (mode_ == 0 && id == last) {
      select_Entity(id, name);
      preselected = true;
    }
  }
  // A single entity is chosen without asking only for a new batch whose job forces one and when
  // none is remembered. With the one id "7", nothing remembered and forced "1", "7" is selected;
  // had "9" been remembered, nothing would be preselected.
  if (mode_ == 0 && !preselected && last.empty() && ids.size() == 1 && forced == "1") select_Entity(ids[0], names[0]);
  if (mode_ != 0) select_Entity(entity_id_, "");
  entity_button_->actionButton()->setIcon(webui::WLink("qmv/icons_o/16x16/office_building2.png"));
  webui::WPopupMenu* shown = menu.get();
  entity_button_->setMenu(std::move(menu));
  entity_button_->actionButton()->clicked().connect(
      [this, shown] { shown->popup(entity_button_, webui::Orientation::Vertical); });
}

// An empty id stands for no entity: the button goes back to its plain caption, and in mode 0 the
// empty id is stored as the last choice too.
void qmk_pre_class::select_Entity(const std::string& id, const std::string& name) {
  entity_id_ = id;
  if (entity_button_)
    entity_button_->actionButton()->setText(id.empty() ? Loc("Entidad") : qmk_fill_text("%s (%s)", {id, name}));
  // Remembered for the next new batch of the job: only a batch being made chooses it, not one
  // opened for classification with the entity it already has.
  if (mode_ == 0 && app_->has_user()) app_->user().save_param("entity_last_batch_created_" + JobName(), id);
}

void qmk_pre_class::BuildMainToolbar() {
  // In mode 0 home_button_ stays null, hence the test in Handle_ImageView_Toggle(); that mode gets
  // "Cancelar lote" further down instead.
  if (mode_ != 0) AddHomeButton();
  viewer_toggle_ = AddButton(main_toolbar_, "", "Ver/Ocultar visualizador", "qmv/icons_o/16x16/window_split_hor.png",
                             "qmk_pre_class_viewer");
  SetCheckable(viewer_toggle_);
  SetChecked(viewer_toggle_, true);
  viewer_toggle_->clicked().connect([this] { Handle_ImageView_Toggle(); });

  auto size = std::make_unique<webui::WSplitButton>("Zoom");
  size->setObjectName("qmk_pre_class_zoom");
  size->actionButton()->setToolTip(Loc("Tamaño de las muestras"));
  auto menu = std::make_unique<webui::WPopupMenu>();
  const std::pair<const char*, const char*> sizes[] = {{"Pequeñas", "1"}, {"Medianas", "2"}, {"Grandes", "3"}};
  for (const auto& [caption, value] : sizes) {
    const std::string scale = value;
    webui::WMenuItem* item = menu->addItem(Loc(caption));
    item->triggered().connect([this, scale](webui::WMenuItem*) {
      // The strip is created later, by BuildWorkArea(), so it is looked up when the entry is
      // chosen. The saved text is read back from the same key when the next view is built.
      if (strip_) strip_->SetThumbScale(std::atof(scale.c_str()));
      if (app_->has_user()) app_->user().save_param("pre_class_view_zoom", scale);
    });
  }
  webui::WPopupMenu* shown = menu.get();
  size->setMenu(std::move(menu));
  size_button_ = main_toolbar_->addWidget(std::move(size));
  size_button_->actionButton()->clicked().connect(
      [this, shown] { shown->popup(size_button_, webui::Orientation::Vertical); });

  // A new batch can take more pages in this view whatever the job says; an existing one only when
  // the job parameter is "1", which is also the fallback. The batch is not null here, as this
  // toolbar is built only after a successful open.
  if (mode_ == 0 || JobParam(*app_, batch_->GetJob()->GetGuid(), "input_allow_add_to_batches", "1") == "1") {
    AddSeparator(main_toolbar_);
    AddButton(main_toolbar_, "Escanear", "Escanear nuevos documentos", "qmv/icons_o/16x16/scanner.png",
              "qmk_pre_class_scan")
        ->clicked()
        .connect([this] { ScanDialog(); });
    AddSeparator(main_toolbar_);
    AddButton(main_toolbar_, "Subir nuevos ficheros", "Subir más ficheros", "qmv/icons_o/16x16/upload.png",
              "qmk_pre_class_upload")
        ->clicked()
        .connect([this] { UploadDialog(); });
  }
  AddSeparator(main_toolbar_);
  if (mode_ == 0)
    AddButton(main_toolbar_, "Cancelar lote", "", "qmv/icons_o/16x16/delete.png", "qmk_pre_class_cancel")
        ->clicked()
        .connect([this] { Handle_Cancel(); });
  finish_button_ = AddButton(main_toolbar_, qmk_mode_finish_text(mode_), "", "qmv/icons_o/16x16/navigate_right2.png",
                             "qmk_pre_class_finish");
  finish_button_->clicked().connect([this] { Handle_NextStep(); });
  AddSeparator(main_toolbar_);
  if (entity_button_) main_toolbar_->addWidget(std::move(entity_holder_));
}

void qmk_pre_class::BuildTitle(webui::WVBoxLayout* header) {
  auto grid = std::make_unique<webui::WGridLayout>();
  std::string title = Loc(qmk_mode_title(mode_));
  // The title is shown as markup, so both names are escaped before they go in; a "<" in a batch
  // name would otherwise start a tag.
  ReplacePlaceholder(title, "{1}", HtmlEscaped(batch_->GetName()));
  ReplacePlaceholder(title, "{2}", HtmlEscaped(batch_->GetJobName()));
  auto* text = grid->addWidget(std::make_unique<webui::WText>("<h4>" + title + "</h4>"), 0, 0);
  text->setObjectName("qmk_screen_title");
  text->setMargin(webui::WLength(5), webui::Side::Left);
  header->addLayout(std::move(grid));
}

void qmk_pre_class::BuildWorkArea(webui::WVBoxLayout* layout) {
  auto work = std::make_unique<webui::WHBoxLayout>();
  work->setContentsMargins(0, 0, 0, 0);
  auto left = std::make_unique<webui::WContainerWidget>();
  left->setObjectName("qmk_pre_class_strip");
  auto* column = left->setLayout(std::make_unique<webui::WVBoxLayout>());
  column->setContentsMargins(0, 0, 0, 0);
  auto* toolbar = column->addWidget(std::make_unique<webui::WToolBar>());
  toolbar->setObjectName("qmk_pre_class_worktoolbar");
  // Its 5 pixels each side inside the column's width: as margins they would push the status
  // texts at its right end out of the column.
  toolbar->setAttributeValue("style", "padding-left:5px;padding-right:5px");
  AddSelectionToolbar2(toolbar);
  AddSeparator(toolbar);
  AddActionsToolbar2(toolbar);
  BuildStatusTexts(toolbar);

  const double scale = std::atof(app_->user().get_param_value("pre_class_view_zoom", "1").c_str());
  // atof() gives 0 for text that is no number, so an unusable stored zoom becomes 1.0, while "2"
  // gives 2.0.
  strip_ = std::make_unique<varn_batch_docs_thumb_big>(batch_.get(), scale > 0 ? scale : 1.0);
  strip_->window_size = 1000;
  // No status marks here: classifying goes by pages, not by their documents' states, and the
  // cell keeps its height for the page itself.
  strip_->show_status = 0;
  auto strip_box = std::make_unique<webui::WContainerWidget>();
  strip_layout_ = strip_box->setLayout(strip_->CreateView());
  strip_layout_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(std::move(strip_box), 1);
  // Selecting and deselecting share one handler, since both show the thumb's page and need the
  // selection counted again.
  strip_->image_selected.connect([this](WImageThumb* thumb) { Handle_Page_Selected(thumb); });
  strip_->image_deselected.connect([this](WImageThumb* thumb) { Handle_Page_Selected(thumb); });
  strip_->image_menu.connect(
      [this](WImageThumb* thumb, webui::WMouseEvent event) { Handle_drop_down_menu_clicked(thumb, event); });
  strip_->view_size_changed.connect([this](int width, int height) { handle_viewer_view_size_changed(width, height); });
  work->addWidget(std::move(left), 1);

  auto canvas = std::make_unique<qmk_imagew_canvas>();
  canvas->setObjectName("qmk_pre_class_canvas");
  const int width = qmk_viewer_width(app_->user().get_param_value("qmk_pre_class_viewer_width", "500"));
  canvas->setWidth(webui::WLength(width));
  canvas_ = work->addWidget(std::move(canvas), 0);
  // Item 0 is the strip's column, so the user can drag the border between it and the viewer;
  // handle_viewer_view_size_changed() saves the resulting width.
  work->setResizable(0, true);
  layout->addLayout(std::move(work), 1);
}

void qmk_pre_class::BuildStatusTexts(webui::WToolBar* toolbar) {
  const std::pair<webui::WText**, const char*> texts[] = {{&status_selected_, "qmk_status_selected"},
                                                          {&status_images_, "qmk_status_images"},
                                                          {&status_documents_, "qmk_status_documents"}};
  for (const auto& [text, name] : texts) {
    *text = toolbar->addWidget(std::make_unique<webui::WText>(), webui::AlignmentFlag::Right);
    (*text)->setObjectName(name);
  }
}

// Finishing needs at least one item in the batch's tree, so this has to run again whenever the
// tree may have changed. After a refusal there is no finish button and nothing happens.
void qmk_pre_class::Activation() {
  if (!finish_button_) return;
  finish_button_->setDisabled(!batch_ || batch_->GetFS().get_item_count() == 0);
}

// A status text shows its count in words beside its icon, so that a person reads it without
// pointing at it; the words are its tool tip as well.
void qmk_pre_class::ShowStatus(webui::WText* text, const std::string& icon, const std::string& pattern, int count,
                               bool divider) {
  std::string words = Loc(pattern);
  ReplacePlaceholder(words, "{1}", std::to_string(count));
  text->setText("<img src='qmv/icons/16x16/" + icon + "'/>" + HtmlEscaped(words) +
                (divider ? "<img src='qmv/icons/16x16/vertical_split.png'/>" : ""));
  text->setToolTip(words);
}

void qmk_pre_class::UpdateStatusText() {
  if (!batch_ || !status_documents_) return;
  batch_->UpdateCounters();
  const int selected = strip_ ? static_cast<int>(strip_->selected_pages.size()) : 0;
  ShowStatus(status_documents_, "documents.png", "{1} documento(s)", batch_->batch_documents(), true);
  ShowStatus(status_images_, "document.png", "{1} imagen(es)", batch_->batch_images(), true);
  ShowStatus(status_selected_, "selection.png", "{1} imagen(es) seleccionadas", selected, false);
  // The buttons that act on a selection are hidden at 0 selected pages and shown from 1 on.
  for (webui::WPushButton* button : selection_buttons_) button->setHidden(selected < 1);
}

void qmk_pre_class::Handle_Page_Selected(WImageThumb* thumb) {
  if (!thumb || !thumb->page || !batch_) return;
  // A thumb whose page has no parent in the batch's tree is ignored: the viewer and the counts
  // stay as they are.
  if (!batch_->GetFS().find_item_parent(thumb->page, 0)) return;
  if (canvas_) {
    canvas_->SetPage(thumb->page, batch_.get());
    canvas_->ZoomAll();
  }
  UpdateStatusText();
}

void qmk_pre_class::handle_viewer_view_size_changed(int /*width*/, int /*height*/) {
  if (!strip_layout_ || !zoom_timer_) return;
  // Each call starts the wait anew: size changes at 0, 200 and 400 ms give one refit at about 900
  // ms.
  zoom_timer_->start();
  if (!canvas_ || !app_->has_user()) return;
  const int width = static_cast<int>(canvas_->width().value());
  // A width of 0 is not stored, so the last real width survives for the next view.
  if (width != 0) app_->user().save_param("qmk_pre_class_viewer_width", std::to_string(width));
}

void qmk_pre_class::handle_zoom_timer() {
  // Stopped first, as the timer would otherwise fire again every 500 ms.
  zoom_timer_->stop();
  if (canvas_) canvas_->ZoomAll();
}

void qmk_pre_class::Handle_ImageView_Toggle() {
  if (!canvas_) return;
  const bool shown = !canvas_->isHidden();
  SetChecked(viewer_toggle_, !shown);
  canvas_->setHidden(shown);
  if (home_button_) home_button_->setFocus();
}

void qmk_pre_class::Handle_Batches_Home() {
  app_->setInternalPath("/", false);
  app_->OpenCurrentApp("", "");
}

// The pages the strip showed before are marked, the strip is rebuilt and the marks inverted:
// exactly the pages just added are selected.
void qmk_pre_class::upload_FilesUploadEnd() {
  if (!strip_) return;
  // Has to be filled before PopulateView() rebuilds the thumbs, because afterwards old and new
  // pages can no longer be told apart. With A and B shown and C added, A and B are marked 1 and C
  // 0; after ToggleSelection() only C is selected.
  std::set<varn_item*> shown;
  for (WImageThumb* thumb : strip_->thumbs)
    if (thumb && thumb->page) shown.insert(thumb->page);
  varn_fs& tree = batch_->GetFS();
  for (int d = 0; d < tree.get_item_count(); ++d)
    for (int p = 0; p < tree.get_item(d)->get_item_count(); ++p) {
      varn_item* page = tree.get_item(d)->get_item(p);
      page->set_selected(shown.count(page) ? 1 : 0, 1);
    }
  strip_->PopulateView();
  strip_->ToggleSelection();
  // The first upload may take the batch from no items to some, which is when the finish button
  // becomes usable.
  Activation();
  UpdateStatusText();
}
