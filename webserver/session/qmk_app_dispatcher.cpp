// qmk_app: the internal-path dispatcher, the one place where a session switches screens.
#include <webserver/dialogs/qmk_error_screen.h>
#include "qmk_app.h"
#include "qmk_host_services.h"
#include "qmk_loc.h"
#include "qmk_screen_missing.h"
#include "qmk_session_map.h"

#include <core/db/qmk_db.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmk_sessman.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/WVBoxLayout.h>

#include <map>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";

enum class Rights { Any, Admin };
// What the dispatcher does when a screen's view call fails.
enum class OnFailure { Keep, EmptyPage, Home };

struct Route {
  qmk_screen_slot slot;
  Rights rights;
  OnFailure on_failure;
  int argument;
};

// Screens that the header menu offers only to administrators are refused to others here
// too, so typing their path does not open them.
const std::map<std::string, Route>& Routes() {
  using S = qmk_screen_slot;
  static const std::map<std::string, Route> kRoutes{
      {"/CloudWelcome", {S::cloud_welcome, Rights::Any, OnFailure::Keep, 0}},
      {"/IndexView", {S::workspace, Rights::Any, OnFailure::EmptyPage, 0}},
      {"/WorkGroups", {S::workgroups, Rights::Admin, OnFailure::Keep, 0}},
      {"/DocumentsView", {S::document_list, Rights::Any, OnFailure::Keep, 0}},
      {"/Dashboard", {S::dashboard, Rights::Any, OnFailure::Keep, 0}},
      {"/Batches", {S::batch_list, Rights::Any, OnFailure::Keep, 0}},
      {"/Jobs", {S::jobs, Rights::Admin, OnFailure::Keep, 0}},
      {"/environment", {S::environment, Rights::Admin, OnFailure::Keep, 0}},
      {"/sysmonitor", {S::user_activity, Rights::Admin, OnFailure::Keep, 0}},
      {"/create_batch", {S::batch_creation, Rights::Any, OnFailure::Home, 0}},
      {"/preclass_batch", {S::batch_creation, Rights::Any, OnFailure::Home, 1}},
      {"/posclass_batch", {S::batch_creation, Rights::Any, OnFailure::Home, 2}},
      {"/DataTemplates", {S::data_templates, Rights::Admin, OnFailure::Home, 0}},
      {"/Entities", {S::entities, Rights::Admin, OnFailure::Home, 0}},
      {"/reports", {S::reports, Rights::Admin, OnFailure::Home, 0}},
      {"/reports2", {S::reports_saved_views, Rights::Admin, OnFailure::Home, 0}},
      {"/administration", {S::administration, Rights::Admin, OnFailure::Home, 0}},
  };
  return kRoutes;
}

}  // namespace

void qmk_app::OpenCurrentApp(const std::string& given_path, const std::string& target) {
  CNFLogAv log(kTraceModule, "qmk_app::OpenCurrentApp");
  screen_open = 0;
  std::string path = given_path.empty() ? internalPath() : given_path;
  DeleteScreens();
  if (origin_marker == "fromimaplink" && path != confined_path && path != "/internalredirect") path = "/bye";
  if (path == "/bye") {
    EndSession();
    return;
  }
  // Buttons of error screens lead here before anyone signed in: the sign-in comes first.
  if (!user_->IsValid()) {
    if (!IsQMVConnected()) {
      ShowDatabaseError();
      return;
    }
    root()->clear();
    if (!CheckLogin()) return;
    LoadUserParams();
  }
  // The core's own records (notes, notifications) name the signed-in user.
  set_current_user_id(user_->id());
  std::unique_ptr<webui::WVBoxLayout> layout;
  BuildPageFrame(path, layout);
  if (user_->is_cloud()) {
    std::string complete;
    user_->get_param("cloud_welcome_complete", complete, "0");
    if (complete == "0") path = "/CloudWelcome";
  }
  if (path == "/closeserver" && qmk_host().IsLocalRequest(environment())) {
    qmk_host().StopServer();
    return;
  }
  if (path == "/") path = "/Dashboard";
  shown_path = path;
  DispatchPath(path, target, layout);
}

void qmk_app::EndSession() {
  setInternalPath("/bye", false);
  // The signed-in session is over: its live-session row goes with it, so no other session
  // sees this page as the user's or as holding the batch it has left.
  UnregisterSession();
  if (user_) {
    if (user_->IsValid()) qmv_user::log_user_activity(client(), user_->id(), "UserLogout", "Varnox Qmv", 1, "", "", 0);
    user_ = std::make_unique<qmv_user>(client());
  }
  set_current_user_id("");
  qmk_error_screen screen;
  screen.Show(qmk_loc(*this, "Fin de la sesión"), "", "/", qmk_loc(*this, "Entrar en el sistema"), 1, 1);
}

webui::WVBoxLayout* qmk_app::BuildPageFrame(const std::string& path, std::unique_ptr<webui::WVBoxLayout>& layout) {
  root()->setStyleClass("maindiv");
  root()->clear();
  root()->setOverflow(webui::Overflow::Hidden);
  std::string title;
  qmk_db db(client());
  db.qmv_sys_get_param("qmv_ui_main_title", title, "");
  if (title.empty()) {
    title = "Varnex Enterprise";
    db.qmv_sys_set_param("qmv_ui_main_title", title);
  }
  setTitle(title);
  layout = std::make_unique<webui::WVBoxLayout>();
  layout->setContentsMargins(0, 0, 0, 0);
  if (auto header = headerDisplay(path)) layout->addWidget(std::move(header));
  return layout.get();
}

void qmk_app::DispatchPath(const std::string& path, const std::string& target,
                           std::unique_ptr<webui::WVBoxLayout>& layout) {
  auto route = Routes().find(path);
  if (path == "/internalredirect") {
    StartRedirect(target, layout.get());
  } else if (route != Routes().end()) {
    const Route& entry = route->second;
    const bool allowed = entry.rights == Rights::Any || user_->IsAdministrator();
    if (!allowed && path == "/Jobs") {
      layout->addWidget(std::make_unique<webui::WText>(
          qmk_loc(*this, "Permisos de usuario no válidos, consultar con administrador de sistema."),
          webui::TextFormat::Plain));
    } else if (allowed) {
      int argument = entry.argument;
      if (path == "/IndexView") {
        if (workspace_mode.empty()) {
          setInternalPath("/Dashboard", false);
          OpenCurrentApp("", "");
          return;
        }
        if (workspace_mode != "data_entry" && workspace_mode != "template_config") return;
        argument = workspace_mode == "template_config" && (user_->IsEditor() || user_->IsAdministrator()) ? 1 : 0;
      }
      if (path == "/CloudWelcome" && OpenCloudWelcome(layout)) return;
      const bool built = OpenScreen(entry.slot, argument, layout.get());
      if (!built && entry.on_failure == OnFailure::EmptyPage) {
        root()->clear();
        return;
      }
      if (!built && entry.on_failure == OnFailure::Home) {
        setInternalPath("/", false);
        OpenCurrentApp("", "");
        return;
      }
    }
  }
  RegisterSession();
  if (session_timer) session_timer->start();
  root()->setLayout(std::move(layout));
  screen_open = 1;
}

// The welcome page builds its whole page into the root, its own header included, and is
// not registered: the dispatcher's layout is not installed. False when the page is not
// built into this program.
bool qmk_app::OpenCloudWelcome(std::unique_ptr<webui::WVBoxLayout>& layout) {
  auto& screen = screens[static_cast<size_t>(qmk_screen_slot::cloud_welcome)];
  screen = qmk_create_screen(qmk_screen_slot::cloud_welcome);
  if (!screen) return false;
  screen->BuildView(layout.get(), 0);
  return true;
}

// False when the slot has no screen here (shown as such under the header) or the screen
// refused to build; the slot is cleared then.
bool qmk_app::OpenScreen(qmk_screen_slot slot, int argument, webui::WVBoxLayout* layout) {
  auto& screen = screens[static_cast<size_t>(slot)];
  screen = qmk_create_screen(slot);
  if (!screen) {
    qmk_add_screen_missing(*this, layout);
    return true;
  }
  if (screen->BuildView(layout, argument)) return true;
  screen.reset();
  return false;
}

void qmk_app::StartRedirect(const std::string& target, webui::WVBoxLayout* layout) {
  layout->addWidget(std::make_unique<webui::WText>(qmk_loc(*this, "Cargado...."), webui::TextFormat::Plain))
      ->setObjectName("qmk_loading");
  if (!redirect_timer) {
    redirect_timer = std::make_unique<webui::WTimer>();
    redirect_timer->timeout().connect([this] { handle_redirect_timeout(); });
  }
  redirect_timer->setSingleShot(true);
  redirect_timer->setInterval(std::chrono::milliseconds(1500));
  redirect_timer->start();
  redirect_target = target;
}

void qmk_app::handle_redirect_timeout() {
  redirect_timer->stop();
  OpenCurrentApp(redirect_target, "");
}

void qmk_app::RegisterSession() {
  std::lock_guard lock(session_lock);
  const std::string sid = sessionId();
  const auto now = std::chrono::system_clock::now();
  if (!qmk_session_map::instance().Add(sid, {now, now})) return;
  sessman_->create_session(sid, user_->id(), now, now, machine_id, environment().clientAddress(), SessionStatusText());
}
