/*
 * Builds the SQL of the types list and of its editors as text plus named values, then runs the
 * list and turns its records into display rows. A statement carries its values apart from the
 * text, and qmk_doctypes_bind has to put them on the recordset before the select. The small
 * converters below turn stored codes, ids and dates into what a row shows.
 */
#include "qmk_doctypes_query.h"

#include <core/db/DbDialect.h>
#include <core/db/DbLease.h>
#include <core/db/qmk_recordset.h>

#include <algorithm>
#include <stdexcept>

qmk_doctypes_statement qmk_doctypes_list(const DbDialect& dialect, const std::string& job_id,
                                         const std::string& filter_code, const std::string& search) {
  qmk_doctypes_statement statement;
  statement.sql =
      "SELECT qmv_jobtypes.*, qmv_users.name AS editusername FROM qmv_jobtypes LEFT OUTER JOIN qmv_users ON "
      "qmv_users.id = qmv_jobtypes.id_edituser WHERE qmv_jobtypes.id_job = :id_job";
  statement.ids.emplace_back("id_job", job_id);
  // The codes exclude one another; "*" adds no condition, and an unrecognised code falls through
  // to the last branch as a user id.
  if (filter_code == kDoctypesSystem) {
    statement.sql += " AND qmv_jobtypes.id_edituser IS NULL";
  } else if (filter_code == kDoctypesUnconfigured) {
    statement.sql += " AND qmv_jobtypes.status = 'toconfigure'";
  } else if (filter_code != kDoctypesAnyUser) {
    statement.sql += " AND qmv_jobtypes.id_edituser = :id_edituser";
    statement.ids.emplace_back("id_edituser", filter_code);
  }
  if (!search.empty()) {
    statement.sql += " AND " + dialect.ILike("qmv_jobtypes.name", ":search");
    // The pattern is built here and bound, so the search text never becomes part of the SQL.
    statement.texts.emplace_back("search", DbDialect::LikeContains(search));
  }
  statement.sql += " ORDER BY qmv_jobtypes.created DESC, qmv_jobtypes.id_type";
  return statement;
}

qmk_doctypes_statement qmk_doctypes_editors(const std::string& job_id) {
  qmk_doctypes_statement statement;
  statement.sql =
      "SELECT DISTINCT qmv_users.id, qmv_users.name FROM qmv_users INNER JOIN qmv_jobtypes ON "
      "qmv_jobtypes.id_edituser = qmv_users.id WHERE qmv_jobtypes.id_job = :id_job";
  statement.ids.emplace_back("id_job", job_id);
  return statement;
}

// Ids and texts are kept in two lists because they go through different calls of the recordset.
void qmk_doctypes_bind(qmk_recordset& query, const qmk_doctypes_statement& statement) {
  for (const auto& [name, value] : statement.ids) query.add_param_id(name, value);
  for (const auto& [name, value] : statement.texts) query.add_param(name, value);
}

std::string qmk_doctypes_state_word(const std::string& status) {
  if (status == "0") return "toconfigure";
  if (status == "1") return "configured";
  return status;
}

// Anything but exactly "1", an empty value included, counts as not locked.
std::string qmk_doctypes_lock_word(const std::string& editstatus) { return editstatus == "1" ? "checkout" : "checkin"; }

std::string qmk_doctypes_bare_id(std::string id) {
  std::erase_if(id, [](char c) { return c == '{' || c == '}'; });
  return id;
}

qmk_doctypes_totals qmk_doctypes_read(DbLease lease, const qmk_doctypes_statement& statement, int shown,
                                      const std::function<void(const qmk_doctypes_row&)>& row) {
  qmk_recordset query(std::move(lease));
  qmk_doctypes_bind(query, statement);
  // A failed select throws before `row` has been called at all.
  if (!query.do_select(statement.sql)) throw std::runtime_error(query.last_error());
  qmk_doctypes_totals totals;
  // The count is raised in the loop header, so records passed over by `continue` are counted too.
  // With `shown` 2 and five records, `row` runs twice, `records` is 5 and `uses` sums the first
  // two.
  for (; !query.is_eof(); query.move_next(), ++totals.records) {
    if (totals.records >= shown) continue;
    // The values must follow the member order of qmk_doctypes_row: all are strings, so two swapped
    // ones would still compile.
    row({qmk_doctypes_bare_id(query.get_val_string("id_type")), query.get_val_string("name"),
         query.get_val_string("version"), query.get_val_string("uses"), query.get_val_string("detectable"),
         query.get_val_string("id_parenttype"), query.get_val_string("editusername"),
         qmk_doctypes_shown_date(query.get_val_date("created")), qmk_doctypes_shown_date(query.get_val_date("updated")),
         qmk_doctypes_state_word(query.get_val_string("status")),
         qmk_doctypes_lock_word(query.get_val_string("editstatus"))});
    totals.uses += query.get_val_int("uses");
  }
  query.close();
  return totals;
}

std::string qmk_doctypes_shown_date(const std::optional<std::tm>& date) {
  if (!date) return "";
  char text[32];
  // A date with a four-digit year takes 19 characters, well within the buffer.
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &*date);
  return text;
}
