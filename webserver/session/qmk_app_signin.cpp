// qmk_app: the first view of a session, one-time action links and sign-in.
#include <webserver/dialogs/qmk_error_screen.h>
#include "qmk_account_pages.h"
#include "qmk_app.h"
#include "qmk_loc.h"
#include "qmk_login.h"

#include <common/DateUtils.h>
#include <common/FileUtils.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmk_acc_actions.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WServer.h>

#include <ctime>
#include <map>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr const char* kProxyUserHeader = "X-DADA-Proxy-AUTH-USER";

struct ActionTarget {
  const char* workspace_mode;
  const char* path;
};

// The batch action types: the workspace mode they open in and their one path.
const std::map<std::string, ActionTarget>& BatchActions() {
  static const std::map<std::string, ActionTarget> kActions{
      {"batch_index", {"data_entry", "/IndexView"}},
      {"batch_configure", {"template_config", "/IndexView"}},
      {"batch_preclass", {"template_config", "/preclass_batch"}},
      {"batch_posclass", {"template_config", "/posclass_batch"}},
      {"doctype_review", {"template_config", "/IndexView"}},
  };
  return kActions;
}

void ShowError(qmk_app& app, const std::string& message) {
  qmk_error_screen screen;
  screen.Show(qmk_loc(app, "Error"), message, "/", "", 1, 0);
}

std::string LocalTimeStamp() { return FormatLocalTime(std::time(nullptr), "%Y%m%d%H%M%S"); }

// The third backslash-separated part of a key, or empty when it has fewer parts.
std::string ThirdKeyPart(const std::string& key) {
  const size_t first = key.find('\\');
  if (first == std::string::npos) return {};
  const size_t second = key.find('\\', first + 1);
  if (second == std::string::npos) return {};
  return key.substr(second + 1, key.find('\\', second + 1) - second - 1);
}

bool IsTrustedProxy(const webui::WEnvironment& environment) {
  const webui::WServer* server = webui::WServer::instance();
  return server && server->configuration().isTrustedProxy(environment.peerAddress());
}

}  // namespace

std::string qmk_app::ComputerName() {
  std::string name;
  GetComputerNameString(name);
  return name;
}

void qmk_app::createUI() {
  CNFLogAv log(kTraceModule, "qmk_app::createUI");
  screen_open = 0;
  root()->clear();
  const std::string path = internalPath();
  if (!CheckDatabaseVersion()) return;

  std::string cloud_directory;
  qmk_db(client()).qmv_sys_get_param("qmv_cloud_directory", cloud_directory, "");
  set_cloud_directory(cloud_directory);
  if (cloud_directory.empty()) {
    ShowError(*this, "qmv_cloud_directory is empty, please set a valid value on qmv_params.");
    return;
  }
  ReadMachineId();
  if (path == "/create_account") {
    qmk_show_create_account(*this);
    return;
  }
  if (check_acc()) return;
  if (!CheckLogin()) return;
  LoadUserParams();
  OpenCurrentApp("", "");
}

void qmk_app::ReadMachineId() {
  if (const std::string* cookie = environment().getCookie("qmk_machineid")) {
    machine_id = *cookie;
    return;
  }
  RenewMachineId();
}

bool qmk_app::check_acc() {
  const std::string* code = environment().getParameter("acc");
  if (!code) return false;
  OpenActionRecord(*code);
  return true;
}

bool qmk_app::OpenActionRecord(const std::string& code) {
  CNFLogAv log(kTraceModule, "qmk_app::check_acc");
  qmk_acc_actions record(client());
  if (!record.load_acc(code)) {
    ShowError(*this, qmk_loc(*this, "Invalid action code"));
    return false;
  }
  if (!record.user_id().empty()) ApplyActionLanguage(record.user_id());
  record.update_acc_counter(code, "OPEN:IP[" + environment().clientAddress() + "]:DATE[" + LocalTimeStamp() + "]\r\n");

  const std::string& action = record.action();
  if (action == "user_activation") {
    qmk_show_activation(*this, record, code);
    return true;
  }
  if (action == "user_passwordreset") {
    qmk_show_password_reset(*this, record, code);
    return true;
  }
  if (!BatchActions().contains(action)) {
    ShowError(*this, qmk_loc(*this, "Invalid action code"));
    return false;
  }
  return SignInActionUser(code, action, record.user_id(), record.object_key());
}

// The action link's user decides the language the same way a signed-in user does: a user
// without a language of its own keeps the session's (the browser's or the cookie's) language.
void qmk_app::ApplyActionLanguage(const std::string& user_id) {
  qmv_user action_user(client());
  if (action_user.load_user(user_id, "", "")) ApplyUserLanguage(action_user);
}

void qmk_app::ApplyUserLanguage(qmv_user& user) {
  std::string language;
  user.get_param("ui_language", language, "");
  if ((language == "english" || language == "spanish") && language != get_UI_LANGUAGE()) SwitchLanguage(language);
}

bool qmk_app::SignInActionUser(const std::string& code, const std::string& action, const std::string& user_id,
                               const std::string& object_key) {
  CNFLogAv log(kTraceModule, "qmk_app::SignInActionUser");
  // An account that may not sign in (not activated, disabled) is no valid action user.
  if (user_id.empty() || !user_->load_user(user_id, "", "") || !user_->is_active()) {
    user_ = std::make_unique<qmv_user>(client());
    ShowError(*this, qmk_loc(*this, "Invalid user"));
    return false;
  }
  if (action == "doctype_review") {
    doctype_review = ThirdKeyPart(object_key);
    if (doctype_review.empty()) {
      // A record without a document type opens nothing.
      log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "doctype_review without a document type: " + code.substr(0, 6));
      user_ = std::make_unique<qmv_user>(client());
      ShowError(*this, qmk_loc(*this, "Invalid action code"));
      return false;
    }
  }
  const ActionTarget& target = BatchActions().at(action);
  open_batch = qmk_open_batch::Locate(object_key, client());
  workspace_mode = target.workspace_mode;
  return_path = "/Dashboard";
  origin_marker = "fromimaplink";
  confined_path = target.path;
  user_->save_param("lastopenedbatch", object_key);
  LoadUserParams();
  OpenCurrentApp("/internalredirect", target.path);
  return true;
}

bool qmk_app::CheckLogin() {
  CNFLogAv log(kTraceModule, "qmk_app::CheckLogin");
  // No document transfer server exists on this platform: that step never applies.
  if (CheckProxyUser()) return true;
  // An id made for this page (the browser sent none) has signed no one in: the database is
  // not asked.
  const bool sent = environment().getCookie("qmk_machineid") != nullptr;
  if (sent && !machine_id.empty() && user_->qmv_CheckSession(machine_id)) return true;
  auto login = std::make_unique<qmk_login>(*this);
  qmk_login* form = login.get();
  login_screen_ = std::move(login);
  form->createUI();
  return false;
}

// A user named by a trusted reverse proxy: only the connection's own peer counts, never an
// address that a forwarding header claims.
bool qmk_app::CheckProxyUser() {
  const std::string header_user = environment().headerValue(kProxyUserHeader);
  if (header_user.empty() || !IsTrustedProxy(environment())) return false;
  qmk_recordset rs(client());
  rs.add_param("value", header_user);
  if (!rs.do_select("SELECT usr_id, property, value FROM qmv_user_params "
                    "WHERE property = 'uservar.LDAP_USER_AUTH' AND value = :value"))
    return false;
  for (; !rs.is_eof(); rs.move_next()) {
    const std::string user_id = rs.get_val_string("usr_id");
    if (user_id.empty()) continue;
    if (!user_->load_user(user_id, "", "") || !user_->is_active()) break;
    qmv_user::log_user_activity(client(), user_->id(), "UserLogon",
                                "ADS User [" + header_user + "] logged as [" + user_->get_username() +
                                    "] has login on server " + ComputerName() +
                                    " (client ip: " + environment().clientAddress() + ")",
                                5, "", "", 0);
    rs.close();
    return true;
  }
  rs.close();
  user_ = std::make_unique<qmv_user>(client());
  return false;
}

void qmk_app::LoadUserParams() {
  if (!user_ || user_->id().empty()) return;
  ApplyUserLanguage(*user_);
}
