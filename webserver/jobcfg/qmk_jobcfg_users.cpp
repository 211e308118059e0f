/*
 * Lets an administrator give job roles to users by drag and drop and take them away through a
 * context menu. CreateLayoutView places the user table beside the role tree and connects the
 * tree's drop and mouse signals to the handlers. Both directions keep one order: the core stores
 * the change first, then it is logged for the job and for the user, and last the tree is adjusted.
 * A change the core refuses therefore leaves log and tree as they were.
 */
#include "qmk_jobcfg_users.h"

#include "varn_qmv_job_users_roles_tree.h"

#include <webserver/admin/varn_users_table.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_confirmed_action.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>

#include <webui/ItemValue.h>
#include <webui/WHBoxLayout.h>
#include <webui/WMenuItem.h>
#include <webui/WMessageBox.h>
#include <webui/WMouseEvent.h>
#include <webui/WPopupMenu.h>
#include <webui/WStandardItem.h>
#include <webui/WTableView.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <common/HtmlEscape.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr const char* kHintIcon = "qmv/icons/16x16/information2.png";
constexpr const char* kRemoveIcon = "qmv/icons/16x16/delete2.png";

// The user of a row two levels deep (a user under a role), else null.
webui::WStandardItem* UserRowItem(webui::WStandardItemModel& model, const webui::WModelIndex& index) {
  webui::WStandardItem* item = model.itemFromIndex(index);
  // A role row hangs directly below the invisible root, so it is turned away here, as is an index
  // without an item.
  if (!item || !item->parent() || item->parent() == model.invisibleRootItem()) return nullptr;
  // The parent must itself be a top-level row. For root, role, user the grandparent of the user is
  // the root and the item is returned; a deeper row gives null.
  return item->parent()->parent() == model.invisibleRootItem() ? item : nullptr;
}

}  // namespace

// The job pointer is kept but not owned. With a null job, adding and removing return before
// touching anything.
qmk_jobcfg_users::qmk_jobcfg_users(C_Varnex_Job* job) : job(job) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_users::qmk_jobcfg_users");
}

qmk_jobcfg_users::~qmk_jobcfg_users() { CNFLogAv log(kTraceModule, "qmk_jobcfg_users::~qmk_jobcfg_users"); }

std::string qmk_jobcfg_users::AddedText(const std::string& role, const std::string& user_name) {
  return "/rol:" + role + "/username:" + user_name;
}

// Unlike AddedText this has no leading slash, because RemovedUserText puts its own slash in front
// when it reuses the text.
std::string qmk_jobcfg_users::RemovedJobText(const std::string& role, const std::string& user_name) {
  return "rol:" + role + "/username:" + user_name;
}

// Job "7", role "R" and user "u1" give "job:7/rol:R/username:u1".
std::string qmk_jobcfg_users::RemovedUserText(const std::string& job_id, const std::string& role,
                                              const std::string& user_name) {
  return "job:" + job_id + "/" + RemovedJobText(role, user_name);
}

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_users::CreateLayoutView() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_users::CreateLayoutView");
  qmk_app& app = *qmk_app::instance();
  auto layout = std::make_unique<webui::WVBoxLayout>();
  auto columns = std::make_unique<webui::WHBoxLayout>();

  auto left = std::make_unique<webui::WVBoxLayout>();
  users_table = std::make_unique<varn_users_table>();
  left->addWidget(users_table->CreateView(), 1)->setObjectName("jobcfg_users_table");
  users_table->Populate("");

  auto right = std::make_unique<webui::WVBoxLayout>();
  // The format is XHTML so that the image and bold tags take effect, and the looked-up text is
  // escaped so that its characters are not read as markup.
  auto hint = std::make_unique<webui::WText>(
      std::string("<img src='") + kHintIcon + "'/><b>" +
          HtmlEscaped(
              qmk_loc(app, "Usar drag&drop para añadir usuarios, botón derecho sobre los usuarios para opciones")) +
          "</b>",
      webui::TextFormat::XHTML);
  hint->setObjectName("jobcfg_users_hint");
  right->addWidget(std::move(hint), 0);
  roles_tree = std::make_unique<varn_qmv_job_users_roles_tree>(job);
  qmv_tree_qmv_job_user_roles* view = right->addWidget(roles_tree->CreateView(), 1);
  roles_tree->Populate();
  view->user_dropped().connect(bindSafe(&qmk_jobcfg_users::handle_add_user_to_role_model));
  view->mouseWentUp().connect(bindSafe(&qmk_jobcfg_users::handle_mouse_up));

  columns->addLayout(std::move(left), 1);
  columns->addLayout(std::move(right), 1);
  columns->setResizable(0);
  columns->setResizable(1);
  layout->addLayout(std::move(columns), 1);
  return layout;
}

void qmk_jobcfg_users::handle_add_user_to_role_model(varn_roles role, const std::string& user_id) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_users::handle_add_user_to_role_model");
  qmk_app& app = *qmk_app::instance();
  if (!job) return;
  qmv_user user(app.client());
  user.load_user(user_id, "", "");
  // Tested before anything is stored, so a refused drop changes neither the user's roles nor the
  // tree.
  if (role == varn_role_template_cfg && !user.IsEditor()) {
    std::string text = qmk_loc(app, "Usuario '{1}' debe ser editor para configurar plantillas");
    // Translations of this text must keep the marker {1}, whose three characters are replaced by
    // the user name.
    text.replace(text.find("{1}"), 3, user.get_username());
    webui::WMessageBox::show(qmk_loc(app, "Acción"), text, webui::StandardButton::Ok);
    return;
  }
  const std::string role_name = varn_sys_rolname(role);
  // On failure the handler only writes a system log line and returns, so no activity entry claims
  // a role that was not given.
  if (!user.add_job_rol_to_user(app.client(), job->Id, user_id, role_name)) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError,
               "Role '" + role_name + "' was not given to user '" + user.get_username() + "'");
    return;
  }
  const std::string text = AddedText(role_name, user.get_username());
  LogForJobAndUser("AddUserToRole", text, user_id, text);
  // The tree is extended in place rather than populated again, and only once the core has accepted
  // the role.
  roles_tree->add_item_to_model(role, user_id);
}

// The index is ignored: removal works on the tree's selection, not on the row under the pointer.
void qmk_jobcfg_users::handle_mouse_up(const webui::WModelIndex&, const webui::WMouseEvent& event) {
  if (event.button() != webui::WMouseEvent::Button::Right) return;
  qmk_app& app = *qmk_app::instance();
  // The menu is a member so that it outlives this handler. Another right-click replaces it and
  // destroys the previous one.
  menu = std::make_unique<webui::WPopupMenu>();
  menu->setObjectName("jobcfg_users_menu");
  menu->addItem(kRemoveIcon, qmk_loc(app, "Eliminar usuario(s) del rol"))
      ->triggered()
      .connect(bindSafe([this](webui::WMenuItem*) { handle_remove_user_from_rol(); }));
  menu->popup(event);
}

void qmk_jobcfg_users::handle_remove_user_from_rol() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_users::handle_remove_user_from_rol");
  if (!job) return;
  if (!qmk_confirmed({"Acción", "¿Está seguro?"})) return;
  // Read after the confirmation, so the selection at that moment is what counts.
  const std::vector<webui::WModelIndex> selected = roles_tree->view()->selectedIndexes();
  // The set gives the sorted order that the loop below walks backwards. With rows 1 and 3 of a
  // role selected, 3 goes first and 1 still names the same user.
  removing = std::set<webui::WModelIndex>(selected.begin(), selected.end());
  // Last to first, so that a removed row shifts no row still to be visited.
  for (auto at = removing.rbegin(); at != removing.rend(); ++at) {
    // A failure is reported for its row and the loop carries on with the remaining ones.
    if (!RemoveUserRow(*at))
      webui::WMessageBox::show("Action", "Error removing user from rol", webui::StandardButton::Ok);
  }
  removing.clear();
}

// Needs a job, which handle_remove_user_from_rol has already checked.
bool qmk_jobcfg_users::RemoveUserRow(const webui::WModelIndex& index) {
  webui::WStandardItem* item = UserRowItem(roles_tree->model(), index);
  // A selected role row counts as done, so selecting it along with users raises no error message.
  if (!item) return true;
  qmk_app& app = *qmk_app::instance();
  webui::WStandardItem* role_item = item->parent();
  const std::string user_id = webui::asString(item->data(webui::ItemDataRole::User));
  // The parent item carries the role as a number in its User data; without a number, 0 is used.
  const auto role = static_cast<varn_roles>(webui::asNumber(role_item->data(webui::ItemDataRole::User)).value_or(0));
  const std::string role_name = varn_sys_rolname(role);
  qmv_user user(app.client());
  if (!user.remove_job_rol_to_user(app.client(), job->Id, user_id, role_name)) return false;
  // Loaded just for the user name in the log texts; the removal above is given the id directly.
  user.load_user(user_id, "", "");
  LogForJobAndUser("RemoveUserFromRole", RemovedJobText(role_name, user.get_username()), user_id,
                   RemovedUserText(job->Id, role_name, user.get_username()));
  // Comes last because removing the row also destroys item, which must not be used afterwards.
  role_item->removeRow(item->row());
  return true;
}

void qmk_jobcfg_users::LogForJobAndUser(const std::string& activity, const std::string& job_text,
                                        const std::string& user_id, const std::string& user_text) {
  qmk_app& app = *qmk_app::instance();
  // Without a signed-in user there is nobody to name as the actor, so neither entry is written,
  // while the role change itself stands.
  if (!app.has_user()) return;
  // Both entries name the signed-in user as the one who acted. The first is filed under the job's
  // id, the second under the id of the user whose role changed.
  qmv_user::log_user_activity(app.client(), app.user().id(), activity, job_text, 1, job->Id, "job", 0);
  qmv_user::log_user_activity(app.client(), app.user().id(), activity, user_text, 1, user_id, "user", 0);
}
