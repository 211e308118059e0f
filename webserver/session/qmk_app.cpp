/*
 * Runs one browser session from its construction to its logout. BuildSession prepares the timer,
 * user, settings, language and style sheets in that order, and creates the screens only when the
 * database answers. After that, path changes and FollowPath lead to OpenCurrentApp, which opens
 * the screen for the path. The destructor undoes this in reverse spirit: it takes the session out
 * of the shared map, drops the screens, logs the logout and only then frees the user. It must also
 * cope with a session that BuildSession left half built.
 */
#include "qmk_app.h"

#include <webserver/dialogs/qmk_error_screen.h>
#include "qmk_host_services.h"
#include "qmk_kit_strings.h"
#include "qmk_loc.h"
#include "qmk_redirect.h"
#include "qmk_self_test.h"
#include "qmk_session_map.h"

#include <core/db/DbConnection.h>
#include <core/log/CNFLogAv.h>
#include <core/users/CoreSecrets.h>
#include <core/users/qmk_sessman.h>
#include <core/users/qmv_user.h>
#include <core/util/StaticFileUrl.h>
#include <webui/WContainerWidget.h>
#include <webui/WServer.h>
#include <webui/WTimer.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr const char* kServiceName = "Varnex QMV Server";
constexpr const char* kTitle = "Varnex Enterprise";

// The file and line logged are those of this helper, so it is the text that tells the steps apart.
void TraceStep(CNFLogAv& log, const std::string& text) { log.syslog(__FILE__, __LINE__, CNFLogAv::kInformation, text); }

}  // namespace

qmk_app::qmk_app(const webui::WEnvironment& environment)
    : webui::WApplication(environment), sessman_(std::make_unique<qmk_sessman>(client())) {
  BuildSession();
}

void qmk_app::BuildSession() {
  CNFLogAv log(kTraceModule, "qmk_app::qmk_app");
  addMetaHeader(webui::MetaHeaderType::HttpHeader, "X-UA-Compatible", "IE=edge,chrome=1");
  const bool self_test = StartsSelfTest();
  if (self_test) qmk_self_test::Start(sessionId());
  // Leaves before session_timer and user_ exist, which is why the destructor and UnregisterSession
  // test them for null.
  if (environment().internalPath() == "/closeserver" && qmk_host().IsLocalRequest(environment())) {
    qmk_host().StopServer();
    return;
  }
  session_timer = std::make_unique<webui::WTimer>();
  session_timer->setInterval(qmk_host().settings.session.session_tick);
  session_timer->timeout().connect([this](const webui::WMouseEvent&) { on_session_timer(); });

  if (get_SERVICE_NAME().empty()) set_SERVICE_NAME(kServiceName);
  TraceStep(log, "qmk_app:a");
  setTitle(kTitle);
  TraceStep(log, "qmk_app:b");
  user_ = std::make_unique<qmv_user>(client());
  TraceStep(log, "qmk_app:4");
  TraceStep(log, "qmk_app:4.1");
  // The product's outside component has no counterpart on this platform: the core runs
  // without it, as it does when the component is not installed.
  TraceStep(log, "qmk_app:4.2");
  TraceStep(log, "qmk_app:5");
  set_PROGRAM_NAME(kTraceModule);
  // Needed before SetUpStyleSheets, which looks up file versions under this folder.
  if (webui::WServer* server = webui::WServer::instance()) SetInstallationFolder(server->docRoot());
  LoadConfigFile(qmk_host().custom_dir, 0);
  TraceStep(log, "qmk_app:6");
  SetUpLanguage();
  SetUpStyleSheets();
  // Comes after the language is set, because the error screen's texts go through qmk_loc.
  if (!IsQMVConnected()) {
    ShowDatabaseError();
    return;
  }
  const std::string* remember = environment().getCookie("qmk_repw");
  // Unless the cookie is exactly "1", the value kept in qmk_uspw is blanked at the start of the
  // session.
  if (!remember || *remember != "1") SetSessionCookie("qmk_uspw", "", 0);
  createUI();
  // Back and forward in the browser switch screens of a signed-in session like a menu does.
  internalPathChanged().connect([this](const std::string&) {
    // Before sign-in a path change opens nothing.
    if (user_->IsValid()) OpenCurrentApp("", "");
  });
  if (self_test) qmk_self_test::SetUiBuilt();
}

qmk_app::~qmk_app() {
  terminating = 1;
  UnregisterSession();
  DeleteScreens();
  if (user_) {
    // The logout record takes its id from user_, so it has to be written before the reset.
    if (user_->IsValid()) LogLogout();
    user_.reset();
  }
  login_screen_.reset();
  qmk_self_test::SetDone();
}

// Null when no application is current or when it is of another class.
qmk_app* qmk_app::instance() { return dynamic_cast<qmk_app*>(webui::WApplication::instance()); }

int qmk_app::checkalive_thread() { return qmk_self_test::Run(); }

bool qmk_app::StartsSelfTest() const {
  return environment().getParameter("checkalive") && qmk_host().IsLocalRequest(environment());
}

// A cookie wins over the browser, even an empty one, which means english. Without a cookie,
// "es-MX" gives spanish and "fr-FR" gives english.
std::string qmk_app::LanguageFromBrowser(const std::string* cookie, const std::string& locale) {
  if (cookie) return cookie->empty() ? "english" : *cookie;
  return locale.compare(0, 3, "es-") == 0 ? "spanish" : "english";
}

// Keeps the browser's regional form when it is of the chosen language: spanish with "es-MX" stays
// "es-MX", but with "en-US" it becomes "es". The third character is checked so that a longer code
// such as "est" is not taken for "es".
std::string qmk_app::LocaleOfLanguage(const std::string& language, const std::string& browser_locale) {
  const std::string code = language == "spanish" ? "es" : "en";
  const bool same = browser_locale.compare(0, 2, code) == 0 &&
                    (browser_locale.size() == 2 || browser_locale[2] == '-' || browser_locale[2] == '_');
  return same ? browser_locale : code;
}

void qmk_app::SetUpLanguage() {
  ApplyLanguage(LanguageFromBrowser(environment().getCookie("qmk_lang"), environment().locale().name()));
  setLocalizedStrings(std::make_shared<qmk_kit_strings>(*this));
}

// The cookie is what LanguageFromBrowser finds when the next session starts.
void qmk_app::SwitchLanguage(const std::string& language) {
  ApplyLanguage(language);
  SetSessionCookie("qmk_lang", language, kCookieLifetime);
}

// The kit's calendar and date names follow the UI language, not only the browser's.
void qmk_app::ApplyLanguage(const std::string& language) {
  set_UI_LANGUAGE(language);
  LoadTranslationTable("QMV", "spanish");
  setLocale(webui::WLocale(LocaleOfLanguage(language, environment().locale().name())));
}

void qmk_app::SetUpStyleSheets() {
  useStyleSheet(webui::WLink(url_addLastVersionToFile("qmv/qmv_styles_v1.css", GetInstallationFolder())), "all");
  for (const char* sheet :
       {"resources/everywidget.css", "resources/dragdrop.css", "resources/combostyle.css", "resources/pygments.css"})
    useStyleSheet(webui::WLink(sheet), "all");
  // The value watcher that list screens start (qmk_watch_object_changes) lives here.
  require(url_addLastVersionToFile("qmv/qmk_watch.js", GetInstallationFolder()));
}

void qmk_app::SetSessionCookie(const std::string& name, const std::string& value, int lifetime) {
  setCookie(name, value, lifetime);
}

void qmk_app::RenewMachineId() {
  machine_id = CoreSecrets::RandomHex(16);
  // The machine identity signs a remembered user in: scripts must not read it, and under
  // HTTPS it never travels in the clear.
  setCookie("qmk_machineid", machine_id, kCookieLifetime, {}, "/", environment().urlScheme() == "https", true);
}

void qmk_app::ShowDatabaseError() {
  qmk_error_screen screen;
  screen.Show(qmk_loc(*this, "Error"),
              qmk_loc(*this, "No se puede conectar con la base de datos, consulte con su administrador."), "/", "", 1,
              0);
  AddStatusText("Error connecting to database, please check qmv configuration", 0, 0);
}

// A successful check is remembered in the host under the database's description, so later sessions
// on the same database skip it. A failure is not remembered and the next call checks again.
bool qmk_app::CheckDatabaseVersion() {
  CNFLogAv log(kTraceModule, "qmk_app::CheckDatabaseVersion");
  const std::string database = db().settings().Describe();
  if (qmk_host().IsDatabaseReady(database)) return true;
  std::string error;
  std::string detail;
  if (CheckQMVDatabaseVersion(error, detail, 0, nullptr)) {
    qmk_host().SetDatabaseReady(database);
    return true;
  }
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError, error);
  qmk_error_screen screen;
  // An empty error text means a notice rather than a failure, and the title changes with it.
  screen.Show(qmk_loc(*this, error.empty() ? "Información" : "Error"), error, "/", "", 1, 0);
  return false;
}

void qmk_app::UnregisterSession() {
  if (!session_timer) return;
  std::lock_guard lock(session_lock);
  // Stopped, not deleted: the next dispatch registers the session again and restarts it.
  session_timer->stop();
  const std::string sid = sessionId();
  // Makes a second call harmless: once the session is out of the map there is nothing left to
  // delete.
  if (!qmk_session_map::instance().Contains(sid)) return;
  sessman_->delete_session(sid);
  qmk_session_map::instance().Remove(sid);
}

void qmk_app::LogLogout() { qmv_user::log_user_activity(client(), user_->id(), "Logout", "Varnox Qmv", 1, "", "", 0); }

void qmk_app::DeleteScreens() {
  // The slots themselves stay, emptied, so a screen can be built in them again.
  for (auto& screen : screens) screen.reset();
  screen_open = 0;
}

// With reload the browser loads the path anew; otherwise the session goes on and OpenCurrentApp
// switches the screen in place.
void qmk_app::FollowPath(const std::string& path, bool reload) {
  if (reload) {
    qmk_redirect(*this, path);
    return;
  }
  setInternalPath(path, false);
  OpenCurrentApp("", "");
}

void qmk_app::on_session_timer() { OnSessionTimer(); }

// A shown path "/stats" with a held batch of key 12 gives "/stats|batch=12"; without a shown path
// the internal path stands in.
std::string qmk_app::SessionStatusText() const {
  std::string status = shown_path.empty() ? internalPath() : shown_path;
  if (!held_batch.empty()) status += "|batch=" + held_batch.key();
  return status;
}
