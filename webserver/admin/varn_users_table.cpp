/*
 * Lists the users one per row, with the entities of each gathered in the last cell. Populate
 * resets the columns and calls ReadRows, whose query returns a row for each pair of user and
 * entity. ReadRows starts a model row when the user id changes and adds the further entities to
 * that row, which works only because the query keeps the rows of one user together. A failed query
 * is thrown by ReadRows and reported by Populate.
 */
#include "varn_users_table.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_column_widths.h>
#include <webserver/session/qmk_loc.h>
#include <webserver/session/qmk_progress_scope.h>

#include <common/TextUtils.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/users/qmv_user.h>
#include <webui/WLength.h>
#include <webui/WStandardItem.h>
#include <webui/WTableView.h>

namespace {

constexpr const char* kTable = "varn_users_table";
// The order must match the cells pushed in ReadRows; the entities have to stay last, since they
// are addressed as kColumns - 1.
constexpr const char* kHeaders[varn_users_table::kColumns] = {"Usuario",         "Tipo",   "email",
                                                              "Nombre completo", "Activo", "Entidad"};

// Users with their "view_all_entities" and their entities, a row per entity, ordered by name.
constexpr const char* kQuery =
    "SELECT u.id AS id, u.name AS name, u.email AS email, u.fullname AS fullname, u.type AS type, "
    "u.active AS active, p.value AS view_all, e.id AS entity_id, e.name AS entity_name FROM qmv_users u "
    "LEFT JOIN qmv_user_params p ON p.usr_id = u.id AND p.property = 'view_all_entities' "
    "LEFT JOIN qmv_entities_users l ON l.user_id = u.id LEFT JOIN varnsys_entities e ON e.id = l.entity_id ";
// Filters through a subquery and not on the joined entity, so a user found through one entity is
// still listed with all the others.
constexpr const char* kEntityFilter =
    "WHERE u.id IN (SELECT user_id FROM qmv_entities_users WHERE entity_id = :entity_id) ";
// u.id follows u.name so that two users with the same name do not interleave; ReadRows would
// otherwise split them into repeated rows.
constexpr const char* kOrder = "ORDER BY u.name, u.id, e.name, e.id";

// "{ab-1}" becomes "ab-1". The result is both the id kept as user data and the key that tells one
// user's rows from the next.
std::string WithoutBraces(std::string id) {
  std::erase_if(id, [](char c) { return c == '{' || c == '}'; });
  return id;
}

bool IsSystemAccount(const std::string& id) { return varn_canonical_id(id) == qmv_user::kSystemUserId; }

std::unique_ptr<webui::WStandardItem> Cell(const std::string& text) {
  return std::make_unique<webui::WStandardItem>(text);
}

}  // namespace

varn_users_table::varn_users_table() : model(std::make_shared<varn_users_Model>()) {}

varn_users_table::~varn_users_table() = default;

std::string varn_users_table::TypeIcon(const std::string& type) {
  const std::string lower = ToLowerAscii(type);
  if (lower == "admin") return "qmv/icons_o/24x24/gearwheels.png";
  if (lower == "editor") return "qmv/icons_o/24x24/pencil.png";
  if (lower == "operator" || lower == "indexer") return "qmv/icons_o/24x24/user.png";
  if (lower == "cloud") return "qmv/icons_o/24x24/cloud.png";
  return "";
}

std::unique_ptr<webui::WTableView> varn_users_table::CreateView() {
  auto table = qmk_list_view("users_table", kTable);
  view = table.get();
  return table;
}

bool varn_users_table::Populate(const std::string& entity_id) {
  qmk_app* app = qmk_app::instance();
  if (!app) return true;
  const qmk_progress_scope progress(*app, "Progress", "Loading users");
  std::vector<std::string> headers;
  for (const char* header : kHeaders) headers.push_back(qmk_loc(*app, header));
  // Done outside the try block, so the old rows are gone even when the query then fails.
  qmk_reset_list(app->user(), model, view, headers, kTable);
  try {
    ReadRows(entity_id);
  } catch (const std::exception& error) {
    app->ReportDbError("varn_users_table::Populate", "qmv_users", error.what());
  }
  return true;
}

void varn_users_table::ReadRows(const std::string& entity_id) {
  qmk_app& app = *qmk_app::instance();
  qmk_recordset query(app.client());
  std::string sql = kQuery;
  if (!entity_id.empty()) {
    sql += kEntityFilter;
    // Bound only together with kEntityFilter, the one part of the statement that has this
    // placeholder.
    query.add_param("entity_id", entity_id);
  }
  sql += kOrder;
  if (!query.do_select(sql)) throw std::runtime_error(query.last_error());
  const std::string all_entities = qmk_loc(app, "Todas");
  std::string last_id;
  for (; !query.is_eof(); query.move_next()) {
    const std::string id = WithoutBraces(query.get_val_string("id"));
    // Skips every joined row of the system account before the entity step below, which would
    // otherwise add its entities to the previous user's row.
    if (IsSystemAccount(id)) continue;
    // True on the first row of a user; later rows of the same user only add an entity.
    if (id != last_id) {
      last_id = id;
      const std::string type = query.get_val_string("type");
      auto name = Cell(query.get_val_string("name"));
      name->setData(id, webui::ItemDataRole::User);
      name->setDragEnabled(true);
      name->setIcon(TypeIcon(type));
      webui::WStandardItem::Items row;
      row.push_back(std::move(name));
      row.push_back(Cell(type));
      row.push_back(Cell(query.get_val_string("email")));
      row.push_back(Cell(query.get_val_string("fullname")));
      row.push_back(Cell(query.get_val_string("active")));
      // A user without the parameter has an empty view_all, so the cell starts empty and is filled
      // from the joined rows.
      row.push_back(Cell(query.get_val_string("view_all") == "1" ? all_entities : ""));
      model->appendRow(std::move(row));
    }
    const std::string entity = query.get_val_string("entity_id");
    // The left join gives a user without entities one row with an empty entity_id. A user who sees
    // all entities keeps just the "Todas" text, whatever links exist.
    if (entity.empty() || query.get_val_string("view_all") == "1") continue;
    // The last model row is this user's, because rows are only appended and the query is ordered
    // by user. Entities 3 and 7 named Norte and Sur give "3(Norte); 7(Sur)".
    webui::WStandardItem* cell = model->item(model->rowCount() - 1, kColumns - 1);
    std::string text = cell->text();
    if (!text.empty()) text += "; ";
    cell->setText(text + entity + "(" + query.get_val_string("entity_name") + ")");
  }
}
