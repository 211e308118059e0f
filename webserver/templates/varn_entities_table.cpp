/*
 * Lists the entities with the names of the users who can see them, narrowed by an optional text
 * filter. Populate resets the model and lets ReadRows run two queries, one for the entities and
 * one for all their users, which are joined in memory by entity id. ReadRows and ReadUsers report
 * a failed query by throwing, and their public callers catch it and pass it to the session.
 * UpdateUsersColumn refreshes a single row without reloading the list.
 */
#include "varn_entities_table.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_column_widths.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <common/TextUtils.h>
#include <core/db/qmk_recordset.h>
#include <webui/ItemValue.h>
#include <webui/WStandardItem.h>
#include <webui/WTableView.h>

#include <algorithm>
#include <set>

namespace {

constexpr const char* kTable = "varn_entities_table";
constexpr int kDefaultWidth = 150;
constexpr const char* kIcon = "qmv/icons_o/24x24/office_building2.png";
// The order is that of the cells ReadRows pushes into a row, with the users last. The array size
// is tied to kColumns: raising that without adding a header here leaves a null pointer for
// Populate to read.
constexpr const char* kHeaders[varn_entities_table::kColumns] = {"ID Entidad", "Nombre", "Descripción",
                                                                 "Usuarios asignados"};
constexpr const char* kUsersColumnQuery = "varn_entities_table::UpdateUsersColumn";

// "%" and "_" typed by the user match themselves.
std::string LikePattern(const std::string& filter) {
  std::string pattern = "%";
  for (char c : filter) {
    // The backslash is escaped too, because the query names it as the ESCAPE character. A filter
    // "a_b" becomes "%a\_b%" and finds only a real underscore.
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : "; ") + name;
  return text;
}

}  // namespace

varn_entities_table::varn_entities_table() : model(std::make_shared<varn_entities_Model>()) {}

varn_entities_table::~varn_entities_table() = default;

std::unique_ptr<webui::WTableView> varn_entities_table::CreateView() {
  auto table = qmk_list_view("entities_table", kTable);
  view = table.get();
  return table;
}

bool varn_entities_table::Populate() {
  qmk_app* app = qmk_app::instance();
  if (!app) return true;
  const qmk_progress_scope progress(*app, "Progress", "Loading entities");
  std::vector<std::string> headers;
  for (const char* header : kHeaders) headers.push_back(qmk_loc(*app, header));
  // The list is reset before the query runs, so after a failure the old rows are gone and only
  // newly read ones show.
  qmk_reset_list(app->user(), model, view, headers, kTable, kDefaultWidth);
  try {
    ReadRows();
  } catch (const std::exception& error) {
    app->ReportDbError("varn_entities_table::Populate", "varnsys_entities", error.what());
  }
  return true;
}

void varn_entities_table::SetFilter(const std::string& text) {
  const std::string lower = ToLowerAscii(text);
  // Compares the lower-cased texts, so typing "ANA" after "ana" costs no query.
  if (lower == filter_) return;
  filter_ = lower;
  Populate();
}

void varn_entities_table::ReadRows() {
  qmk_app& app = *qmk_app::instance();
  qmk_recordset query(app.client());
  std::string sql = "SELECT id, name, description FROM varnsys_entities ";
  if (!filter_.empty()) {
    sql +=
        "WHERE LOWER(id) LIKE :p1 ESCAPE '\\' OR LOWER(COALESCE(name, '')) LIKE :p2 ESCAPE '\\' OR "
        "LOWER(COALESCE(description, '')) LIKE :p3 ESCAPE '\\' ";
    // Each of the three placeholders gets its own parameter, all with the same pattern.
    for (const char* name : {"p1", "p2", "p3"}) query.add_param(name, LikePattern(filter_));
  }
  // Entities without a name sort as if it were empty, and the id settles the order among equal
  // names.
  sql += "ORDER BY COALESCE(name, ''), id";
  if (!query.do_select(sql)) throw std::runtime_error(query.last_error());
  // The users of all entities are read once before the loop, which avoids a query per row. The key
  // "" holds those who see every entity.
  const std::map<std::string, std::vector<std::string>> users = ReadUsers("");
  auto all = users.find("");
  const std::vector<std::string> everywhere = all == users.end() ? std::vector<std::string>() : all->second;
  for (; !query.is_eof(); query.move_next()) {
    const std::string id = query.get_val_string("id");
    auto first = std::make_unique<webui::WStandardItem>(id);
    // EntityId reads the id from this role, not from the cell's text.
    first->setData(id, webui::ItemDataRole::User);
    first->setDragEnabled(true);
    first->setIcon(kIcon);
    webui::WStandardItem::Items row;
    row.push_back(std::move(first));
    row.push_back(std::make_unique<webui::WStandardItem>(query.get_val_string("name")));
    row.push_back(std::make_unique<webui::WStandardItem>(query.get_val_string("description")));
    auto found = users.find(id);
    // Starts from the users who see everything and adds the linked ones. With "luis" seeing all
    // and "ana" linked to this entity, the sorted cell reads "ana; luis".
    std::vector<std::string> names = everywhere;
    if (found != users.end()) names.insert(names.end(), found->second.begin(), found->second.end());
    std::sort(names.begin(), names.end());
    row.push_back(std::make_unique<webui::WStandardItem>(Joined(names)));
    model->appendRow(std::move(row));
  }
}

// Users with "view_all_entities" "1" come under the key "" (they see every entity); the
// others under each entity they are linked to.
std::map<std::string, std::vector<std::string>> varn_entities_table::ReadUsers(const std::string& entity_id) {
  qmk_app& app = *qmk_app::instance();
  qmk_recordset query(app.client());
  // The links are joined only for users without the "view_all_entities" flag, so a flagged user
  // gives one row with an empty entity id however many links are stored. Users with neither flag
  // nor link drop out in the WHERE clause, as do those of type "system".
  std::string sql =
      "SELECT CASE WHEN p.value = '1' THEN '' ELSE l.entity_id END AS entity_id, u.name AS name FROM qmv_users u "
      "LEFT JOIN qmv_user_params p ON p.usr_id = u.id AND p.property = 'view_all_entities' "
      "LEFT JOIN qmv_entities_users l ON l.user_id = u.id AND COALESCE(p.value, '') <> '1' "
      "WHERE u.type <> 'system' AND (p.value = '1' OR l.entity_id IS NOT NULL) ";
  if (!entity_id.empty()) {
    // The parentheses keep the OR inside this condition; without them it would bypass the tests
    // before it. Flagged users stay in the result because they see this entity as well.
    sql += "AND (p.value = '1' OR l.entity_id = :entity) ";
    query.add_param("entity", entity_id);
  }
  sql += "ORDER BY u.name";
  if (!query.do_select(sql)) throw std::runtime_error(query.last_error());
  std::map<std::string, std::vector<std::string>> users;
  for (; !query.is_eof(); query.move_next()) {
    std::vector<std::string>& names = users[query.get_val_string("entity_id")];
    const std::string name = query.get_val_string("name");
    // Two users with the same name under one entity are listed once.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return users;
}

void varn_entities_table::UpdateUsersColumn(int row, const std::string& entity_id) {
  if (row < 0 || row >= model->rowCount()) return;
  std::vector<std::string> names;
  try {
    // An empty entity_id leaves the query unrestricted, and this test then keeps only the users
    // under the key "".
    for (const auto& [entity, users] : ReadUsers(entity_id))
      if (entity.empty() || entity == entity_id) names.insert(names.end(), users.begin(), users.end());
  } catch (const std::exception& error) {
    qmk_app::instance()->ReportDbError(kUsersColumnQuery, "qmv_entities_users", error.what());
  }
  // std::unique removes only neighbours that are equal, so the sort has to come first.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  model->item(row, kColumns - 1)->setText(Joined(names));
}

std::string varn_entities_table::EntityId(int row) const {
  if (row < 0 || row >= model->rowCount()) return "";
  return webui::asString(model->item(row, 0)->data(webui::ItemDataRole::User));
}
