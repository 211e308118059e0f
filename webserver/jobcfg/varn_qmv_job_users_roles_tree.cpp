/*
 * Builds a two-level tree model: a top row for each role and, below it, the users read from the
 * database. Populate empties the model, makes the role rows from RoleRows, and hands each one to
 * PopulateRole, which reads its users through ReadRole and expands it. The model owns the items,
 * while role_items_ keeps raw pointers to the role rows so that add_item_to_model can append a
 * user later without a reload. Those pointers hold only until the next Populate. The model is
 * attached to the view in Populate, so a view made by CreateView shows nothing until Populate runs
 * after it.
 */
#include "varn_qmv_job_users_roles_tree.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>

#include <webui/WLength.h>
#include <webui/WStandardItem.h>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr int kRowHeight = 26;

// The icon of a user added by add_item_to_model, by the user's rights.
std::string RightsIcon(const qmv_user& user) {
  // The strongest right wins: a user who is both administrator and operator gets the gearwheels.
  // An empty result makes UserItem leave the icon unset.
  if (user.IsAdministrator()) return "qmv/icons_o/24x24/gearwheels.png";
  if (user.IsEditor()) return "qmv/icons_o/24x24/pencil.png";
  if (user.IsOperator() || user.IsIndexer()) return "qmv/icons_o/24x24/user.png";
  return "";
}

// The user id goes under the User data role as a string, whereas role rows keep an int there, so
// code that reads the data must first know which kind of row it has.
std::unique_ptr<webui::WStandardItem> UserItem(const std::string& name, const std::string& id,
                                               const std::string& icon) {
  auto item = std::make_unique<webui::WStandardItem>(name);
  item->setData(id, webui::ItemDataRole::User);
  if (!icon.empty()) item->setIcon(icon);
  return item;
}

}  // namespace

const std::vector<varn_qmv_job_users_roles_tree::RoleRow>& varn_qmv_job_users_roles_tree::RoleRows() {
  static const std::vector<RoleRow> rows = {
      {varn_role_cancreatebatches, "Usuarios que pueden crear lotes", nullptr, nullptr, "qmv/icons/16x16/box_add.png"},
      {varn_role_preclass, "Usuarios pre-clasificación", "job_flow_processing", "1",
       "qmv/icons/16x16/index_preferences.png"},
      {varn_role_postclass, "Usuarios pos-clasificación", "job_flow_post_class_stage", "0",
       "qmv/icons/16x16/index_preferences.png"},
      {varn_role_template_cfg, "Editores de plantillas", "job_flow_template_cfg", "1",
       "qmv/icons/16x16/form_red_edit.png"},
      {varn_role_index, "Operadores de entrada de datos y corrección", "job_flow_index", "1",
       "qmv/icons/16x16/keyboard_key_clock.png"},
      {varn_role_approval, "Aprobación de documentos", "job_flow_approval", "0", "qmv/icons/16x16/rubberstamp.png"},
  };
  return rows;
}

// A stored value wins over the row's default, and only the exact text "1" counts as active. With
// nothing stored, job_flow_index falls back to "1" and reads "(Activo)", while job_flow_approval
// falls back to "0" and reads "(Inactivo)".
std::string varn_qmv_job_users_roles_tree::RoleItemText(
    const RoleRow& row, const std::optional<std::string>& stored,
    const std::function<std::string(const std::string&)>& translate) {
  std::string text = translate(row.text);
  // This return must come before value_or: a row without a state also has a null default, from
  // which no std::string may be built.
  if (!row.state_param) return text;
  const std::string value = stored.value_or(row.state_default);
  return text + translate(value == "1" ? "(Activo)" : "(Inactivo)");
}

std::string varn_qmv_job_users_roles_tree::UserTypeIcon(const std::string& type) {
  static const std::map<std::string, std::string> icons = {{"admin", "qmv/icons_o/24x24/gearwheels.png"},
                                                           {"editor", "qmv/icons_o/24x24/pencil.png"},
                                                           {"operator", "qmv/icons_o/24x24/user.png"},
                                                           {"indexer", "qmv/icons_o/24x24/user.png"},
                                                           {"cloud", "qmv/icons_o/24x24/cloud.png"}};
  auto found = icons.find(type);
  return found == icons.end() ? "" : found->second;
}

// The job is borrowed, not owned, and may be null; the queries then use an empty job id.
varn_qmv_job_users_roles_tree::varn_qmv_job_users_roles_tree(C_Varnex_Job* job)
    : model_(std::make_shared<qmv_job_user_roles_Model_tree>()), job_(job) {}

varn_qmv_job_users_roles_tree::~varn_qmv_job_users_roles_tree() = default;

std::unique_ptr<qmv_tree_qmv_job_user_roles> varn_qmv_job_users_roles_tree::CreateView() {
  CNFLogAv log(kTraceModule, "varn_qmv_job_users_roles_tree::CreateView");
  auto view = std::make_unique<qmv_tree_qmv_job_user_roles>();
  view->setObjectName("job_user_roles_tree");
  view->setAlternatingRowColors(true);
  view->setSelectionMode(webui::SelectionMode::Extended);
  view->setRowHeight(kRowHeight);
  view->columnResized().connect(bindSafe(&varn_qmv_job_users_roles_tree::Handle_ColumnResized));
  // The caller gets ownership and this object keeps a raw pointer, so the view must still exist
  // whenever Populate, PopulateRole or add_item_to_model runs.
  view_ = view.get();
  return view;
}

// Saves the width as a parameter of the user, one per column: column 0 at 120.5 is stored as
// "120.5000" under "varn_qmv_job_user_roles_tree_0". Without a signed-in user nothing is saved.
void varn_qmv_job_users_roles_tree::Handle_ColumnResized(int column, const webui::WLength& width) {
  qmk_app* app = qmk_app::instance();
  if (!app || !app->has_user()) return;
  char value[64];
  std::snprintf(value, sizeof value, "%.04f", width.value());
  app->user().save_param("varn_qmv_job_user_roles_tree_" + std::to_string(column), value);
}

int varn_qmv_job_users_roles_tree::Populate() {
  CNFLogAv log(kTraceModule, "varn_qmv_job_users_roles_tree::Populate");
  qmk_app& app = *qmk_app::instance();
  model_->clear();
  if (view_) {
    view_->setHeaderHeight(0);
    view_->setModel(model_);
    view_->preventBrowserContextMenu();
  }
  const std::string job_id = job_ ? job_->Id : "";
  for (const RoleRow& row : RoleRows()) {
    std::optional<std::string> stored;
    std::string value;
    // "stored" stays empty when the row has no state or get_param reports failure, and
    // RoleItemText then applies the default.
    if (row.state_param && qmk_job::get_param(app.client(), job_id, row.state_param, value, row.state_default, 0))
      stored = value;
    auto item = std::make_unique<webui::WStandardItem>(
        RoleItemText(row, stored, [&app](const std::string& text) { return qmk_loc(app, text); }));
    item->setData(static_cast<int>(row.role), webui::ItemDataRole::User);
    // The flags are replaced, not added to, so a role row accepts drops but cannot itself be
    // selected.
    item->setFlags(webui::ItemFlag::DropEnabled);
    item->setIcon(row.icon);
    webui::WStandardItem* role_item = item.get();
    role_items_[row.role - 1] = role_item;
    model_->appendRow(std::move(item));
    // The row has to be in the model before this call, because PopulateRole expands it by its
    // index.
    PopulateRole(role_item, varn_sys_rolname(row.role));
  }
  return 1;
}

// A database error is reported here and goes no further, so the remaining roles are still filled.
// Users appended before the error stay, and the result is 1 either way.
int varn_qmv_job_users_roles_tree::PopulateRole(webui::WStandardItem* role_item, const std::string& role_key) {
  CNFLogAv log(kTraceModule, "varn_qmv_job_users_roles_tree::PopulateRole");
  try {
    ReadRole(role_item, role_key);
  } catch (const std::exception& error) {
    qmk_app::instance()->ReportDbError("varn_qmv_job_users_roles_tree::PopulateRole", "qmk_recordset", error.what());
  }
  if (view_) view_->expand(role_item->index());
  return 1;
}

void varn_qmv_job_users_roles_tree::ReadRole(webui::WStandardItem* role_item, const std::string& role_key) {
  qmk_recordset rs(qmk_app::instance()->client());
  rs.add_param_id("job", job_ ? job_->Id : "");
  rs.add_param("role", role_key);
  if (!rs.do_select("SELECT * FROM qmk_job_users_role_view WHERE job_id = :job AND role = :role ORDER BY name"))
    throw std::runtime_error(rs.last_error());
  for (; !rs.is_eof(); rs.move_next())
    role_item->appendRow(
        UserItem(rs.get_val_string("name"), rs.get_val_string("usr_id"), UserTypeIcon(rs.get_val_string("type"))));
}

// Changes only the displayed tree and writes nothing to the database. The user is appended at the
// end of the role, so the order by name returns with the next Populate.
void varn_qmv_job_users_roles_tree::add_item_to_model(varn_roles role, const std::string& user_id) {
  qmk_app& app = *qmk_app::instance();
  qmv_user user(app.client());
  if (!user.load_user(user_id, "", "")) return;
  // A null entry means that Populate has not yet made the role rows.
  if (role < varn_role_cancreatebatches || role > varn_role_template_cfg || !role_items_[role - 1]) return;
  webui::WStandardItem* role_item = role_items_[role - 1];
  role_item->appendRow(UserItem(user.get_username(), user.id(), RightsIcon(user)));
  if (view_) view_->expand(role_item->index());
}
