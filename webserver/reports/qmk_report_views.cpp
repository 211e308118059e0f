/*
 * Reads and writes the view rows with one recordset per call, binding the stored user id beside
 * the values given by the caller. Statements go through two helpers that turn a failed call into
 * an exception, so an empty result or a count of 0 means that no row matched, not that the
 * database failed.
 */
#include "qmk_report_views.h"

#include <core/client/varn_client.h>
#include <core/db/DbDialect.h>
#include <core/db/qmk_recordset.h>

#include <stdexcept>
#include <utility>

namespace {

// Ids leave in one form whatever the database returns: "{AB-12}" becomes "AB-12". Letter case is
// kept.
std::string WithoutBraces(std::string id) {
  std::erase(id, '{');
  std::erase(id, '}');
  return id;
}

// A negative count signals failure; 0 is a valid result and goes back to the caller.
long long Execute(qmk_recordset& query, const std::string& sql) {
  const long long changed = query.do_execute(sql);
  if (changed < 0) throw std::runtime_error(query.last_error());
  return changed;
}

void Select(qmk_recordset& query, const std::string& sql) {
  if (!query.do_select(sql)) throw std::runtime_error(query.last_error());
}

}  // namespace

qmk_report_views::qmk_report_views(varn_client& client, std::string user_id)
    : client_(client), user_id_(std::move(user_id)) {}

std::vector<qmk_report_view_row> qmk_report_views::List() {
  qmk_recordset query(client_);
  query.add_param_id("u", user_id_);
  Select(query, "SELECT id_view, name FROM qmv_report_views WHERE id_user = ? ORDER BY name");
  std::vector<qmk_report_view_row> rows;
  for (; !query.is_eof(); query.move_next())
    rows.push_back({WithoutBraces(query.get_val_string("id_view")), query.get_val_string("name"), ""});
  return rows;
}

std::optional<qmk_report_view_row> qmk_report_views::Find(const std::string& id) {
  qmk_recordset query(client_);
  query.add_param_id("v", id);
  query.add_param_id("u", user_id_);
  Select(query, "SELECT id_view, name, view_xml FROM qmv_report_views WHERE id_view = ? AND id_user = ?");
  if (query.is_eof()) return std::nullopt;
  return qmk_report_view_row{WithoutBraces(query.get_val_string("id_view")), query.get_val_string("name"),
                             query.get_val_string("view_xml")};
}

bool qmk_report_views::Insert(const std::string& id, const std::string& name, const std::string& view_xml) {
  // The dialect's expression for the current time has to be read before the lease moves into the
  // recordset, as the lease is not usable here afterwards.
  DbLease lease = client_.db();
  const std::string now = lease.dialect().Now();
  qmk_recordset query(std::move(lease));
  query.add_param_id("v", id);
  query.add_param_id("u", user_id_);
  query.add_param("n", name);
  query.add_param("x", view_xml);
  // A taken name changes 0 rows and gives false. The conflict target covers the owner and name
  // only, so a violation of another constraint is still an error and throws.
  return Execute(query,
                 "INSERT INTO qmv_report_views (id_view, id_user, name, view_xml, created) VALUES (?, ?, ?, ?, " + now +
                     ") ON CONFLICT (id_user, name) DO NOTHING") == 1;
}

long long qmk_report_views::Update(const std::string& id, const std::string& view_xml) {
  qmk_recordset query(client_);
  // The "?" marks carry no names, so the parameters are added in the order of the marks: document,
  // view, owner.
  query.add_param("x", view_xml);
  query.add_param_id("v", id);
  query.add_param_id("u", user_id_);
  return Execute(query, "UPDATE qmv_report_views SET view_xml = ? WHERE id_view = ? AND id_user = ?");
}

long long qmk_report_views::Delete(const std::string& id) {
  qmk_recordset query(client_);
  query.add_param_id("v", id);
  query.add_param_id("u", user_id_);
  return Execute(query, "DELETE FROM qmv_report_views WHERE id_view = ? AND id_user = ?");
}
