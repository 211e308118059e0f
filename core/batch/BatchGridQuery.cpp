#include "BatchGridQuery.h"

#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbDialect.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"

#include <array>
#include <cstdio>
#include <stdexcept>

namespace {

bool ParseInt(const std::string& text, int& value) {
  try {
    size_t used = 0;
    value = std::stoi(text, &used);
    return used == text.size();
  } catch (const std::exception&) {
    return false;
  }
}

// The job condition, served by no index on SQLite, which would take the jobs' index and sort
// every row of the jobs per page: this leaves the index of the sort column to walk (the worst
// case, jobs of few batches among many, walks the whole index, which costs what the sort did).
// PostgreSQL gets the plain form, whose rows its statistics estimate right.
std::string JobCondition(const DbDialect& dialect, const BatchGridFilter& filter) {
  std::string list;
  for (size_t i = 0; i < filter.job_ids.size(); ++i) list += (i ? ", :j" : ":j") + std::to_string(i);
  return dialect.Unindexed("b.id_job") + " IN (" + list + ")";
}

// The batch table's columns that hold no NULL: the sort value bounds where a page starts.
bool NeverNull(int column) {
  return column == 1 || column == BatchGridSort::kErrorsColumn || column == 3 || column == 5;
}

// Whether the rows after a value are those whose value and id, taken as a pair, pass the pair
// read last: going up (NULLs came first), or going down a column without NULLs (else they would
// come last). Said so, the engine starts its walk of the column's index right at that pair.
bool PairCompares(const BatchGridSort& sort) { return !sort.descending || NeverNull(sort.column); }

// The rows that follow `after` in the order of Sql: NULLs sort as the smallest values.
std::string AfterCondition(const BatchGridFilter& filter, const BatchGridPosition& after) {
  const std::string field = BatchGridQuery::SortExpression(filter.sort.column);
  const std::string beyond = filter.sort.descending ? " < " : " > ";
  const std::string next_id = "b.id_batch" + beyond + ":after_id1";
  if (!after.key) {
    const std::string nulls = "(" + field + " IS NULL AND " + next_id + ")";
    return filter.sort.descending ? nulls : "(" + nulls + " OR " + field + " IS NOT NULL)";
  }
  if (PairCompares(filter.sort)) return "(" + field + ", b.id_batch)" + beyond + "(:after_key1, :after_id1)";
  return "(" + field + beyond + ":after_key1 OR (" + field + " = :after_key2 AND " + next_id + ") OR " + field +
         " IS NULL)";
}

std::string WhereClause(const DbDialect& dialect, const BatchGridFilter& filter,
                        const std::optional<BatchGridPosition>& after) {
  std::string where = " WHERE " + JobCondition(dialect, filter);
  if (after) where += " AND " + AfterCondition(filter, *after);
  if (!filter.search.empty())
    where += " AND (" + dialect.ILike("b.batch_name", ":search") + " OR " + dialect.ILike("b.status", ":search") + ")";
  if (filter.only_own) where += " AND b.id_owner = :uid";
  if (filter.only_own_entities)
    where += " AND b.entity_id IN (SELECT entity_id FROM qmv_entities_users WHERE user_id = :uid2)";
  return where;
}

BatchGridRow RowOf(const qmk_recordset& rs) {
  BatchGridRow row;
  row.job_id = varn_canonical_id(rs.get_val_string("id_job"));
  row.job_name = rs.get_val_string("job_name");
  row.batch_id = varn_canonical_id(rs.get_val_string("id_batch"));
  row.batch_name = rs.get_val_string("batch_name");
  row.entity_id = rs.get_val_string("entity_id");
  row.entity_name = rs.get_val_string("entity_name");
  row.status = rs.get_val_string("status");
  row.editor = rs.get_val_string("editorname");
  row.owner = rs.get_val_string("ownername");
  row.documents = static_cast<int>(rs.get_val_int("batch_documents"));
  row.errors = static_cast<int>(rs.get_val_int("batch_errors"));
  row.toconfig = static_cast<int>(rs.get_val_int("batch_toconfig"));
  row.created = rs.get_val_date("date_created");
  row.changed = rs.get_val_date("last_changes");
  row.position = {rs.get_value("sort_key"), rs.get_val_string("id_batch")};
  return row;
}

}  // namespace

BatchGridSort BatchGridSort::Parse(const std::string& text) {
  const size_t split = text.find(';');
  BatchGridSort sort;
  int column = 0;
  int order = 0;
  if (split == std::string::npos || !ParseInt(text.substr(0, split), column) ||
      !ParseInt(text.substr(split + 1), order))
    return sort;
  if (column < 0 || column >= kColumns || (order != 0 && order != 1)) return sort;
  sort.column = column;
  sort.descending = order == 1;
  return sort;
}

std::string BatchGridSort::Format() const {
  char text[32];
  std::snprintf(text, sizeof text, "%d;%d", column, descending ? 1 : 0);
  return text;
}

std::string BatchGridQuery::SortExpression(int column) {
  static const std::array<const char*, BatchGridSort::kColumns> fields = {
      "j.job_name",     "b.batch_name",     "b.entity_id",    "b.batch_documents",
      "b.batch_errors", "b.batch_toconfig", "b.date_created", "b.last_changes",
      "b.status",       "o.name",           "e.name"};
  return fields.at(
      static_cast<size_t>(column < 0 || column >= BatchGridSort::kColumns ? BatchGridSort::kErrorsColumn : column));
}

std::string BatchGridQuery::Sql(const DbDialect& dialect, const BatchGridFilter& filter,
                                const std::optional<BatchGridPosition>& after) {
  const std::string field = SortExpression(filter.sort.column);
  const std::string direction = filter.sort.descending ? " DESC" : " ASC";
  // NULLs count as the smallest value on both engines; the plain form lets the indexes of
  // the batch table's columns serve it.
  const std::string nulls = filter.sort.descending ? " NULLS LAST" : " NULLS FIRST";
  const std::string order = " ORDER BY " + field + direction + nulls + ", b.id_batch" + direction;
  // The sort value as stored, read back as text: bound again, it compares as the column does.
  return "SELECT CAST(" + field +
         " AS TEXT) AS sort_key, j.job_name, b.id_job, b.id_batch, b.batch_name, b.entity_id, b.batch_documents, "
         "b.batch_errors, "
         "b.batch_toconfig, b.date_created, b.last_changes, b.status, e.name AS editorname, o.name AS ownername, "
         "en.name AS entity_name FROM qmv_batches_status b JOIN qmv_jobs j ON j.id_job = b.id_job "
         "LEFT JOIN qmv_users e ON e.id = b.id_usr LEFT JOIN qmv_users o ON o.id = b.id_owner "
         "LEFT JOIN varnsys_entities en ON en.id = b.entity_id" +
         WhereClause(dialect, filter, after) + order + " LIMIT :limit";
}

std::vector<BatchGridRow> BatchGridQuery::Page(varn_client& client, const BatchGridFilter& filter,
                                               const std::optional<BatchGridPosition>& after, int limit) {
  std::vector<BatchGridRow> rows;
  if (filter.job_ids.empty() || limit <= 0) return rows;
  qmk_recordset rs(client);
  for (size_t i = 0; i < filter.job_ids.size(); ++i) rs.add_param_id("j" + std::to_string(i), filter.job_ids[i]);
  if (!filter.search.empty()) rs.add_param("search", DbDialect::LikeContains(filter.search));
  if (filter.only_own) rs.add_param_id("uid", filter.user_id);
  if (filter.only_own_entities) rs.add_param_id("uid2", filter.user_id);
  if (after) {
    rs.add_param("after_id1", after->id);
    if (after->key) {
      rs.add_param("after_key1", *after->key);
      if (!PairCompares(filter.sort)) rs.add_param("after_key2", *after->key);
    }
  }
  rs.add_param("limit", limit);
  const std::string sql = Sql(client.db()->dialect(), filter, after);
  if (!rs.do_select(sql)) throw std::runtime_error(rs.last_error());
  for (; !rs.is_eof(); rs.move_next()) rows.push_back(RowOf(rs));
  return rows;
}
