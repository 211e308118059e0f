#include "varn_docview_query.h"

#include "varn_docview_catalogue.h"

#include <core/client/varn_client.h>
#include <core/db/DbCatalog.h>
#include <core/db/DbConnection.h>
#include <core/db/DbSettings.h>
#include <core/db/qmk_recordset.h>

#include <stdexcept>

namespace {

// One expression of the list's order. The order's last part, the document id, is no key.
struct SortKey {
  std::string expr;
  bool descending = false;
  bool number = false;  // read back as the engine gives it, else as the engine's text of it
};

std::vector<SortKey> SortKeys(const varn_docview_definition& definition) {
  std::vector<SortKey> keys;
  for (const sort_field& sort : definition.sort_fields)
    if (const view_field* field = definition.Find(sort.dbname))
      keys.push_back({field->sql, sort.type != 1, varn_docview_is_equality_type(field->db_type)});
  if (!keys.empty()) return keys;
  keys.push_back({"d.doc_creation", false, false});
  for (const std::string& dbname : definition.orderview_fields)
    if (dbname.find("[docpos]") != std::string::npos) {
      keys.push_back({"jt.docpos", false, true});
      break;
    }
  return keys;
}

// The order's last part, which makes it total: after a sort by a column of the job's table,
// the table's own document id in the direction of the last key, so that the column's index
// (its values, then the id) serves the whole order; else the document's id, ascending.
SortKey TieKey(const std::vector<SortKey>& keys) {
  const bool job_column = !keys.empty() && keys.front().expr.rfind("jt.", 0) == 0;
  if (!job_column) return {"d.id_doc", false, false};
  return {"jt.iddoc", keys.back().descending, false};
}

// NULLs count as the smallest value on both engines; the plain forms let an index serve it.
std::string OrderOf(const SortKey& key) {
  return key.expr + (key.descending ? " DESC NULLS LAST" : " ASC NULLS FIRST");
}

// A key's value as the page reads it: a whole or floating number as the engine gives it (a
// double's text of the fewest digits that read back the same; SQLite's text of it rounds),
// any other value cast to the engine's text, which reads back exactly as the column compares
// (dates with their fractions, exact decimals).
std::string KeyColumn(const SortKey& key) { return key.number ? key.expr : "CAST(" + key.expr + " AS TEXT)"; }

// The rows after `after` in the order of the keys, then the tie: for some key, all keys
// before it equal and it beyond, NULLs first.
varn_docview_condition AfterCondition(const std::vector<SortKey>& keys, const varn_docview_position& after) {
  varn_docview_condition condition;
  std::string equal;  // the keys before the current one equal, with their values
  std::vector<varn_docview_value> equal_values;
  auto add = [&](const std::string& beyond, const std::vector<varn_docview_value>& values) {
    condition.sql += (condition.sql.empty() ? "(" : " OR (") + equal + beyond + ")";
    condition.values.insert(condition.values.end(), equal_values.begin(), equal_values.end());
    condition.values.insert(condition.values.end(), values.begin(), values.end());
  };
  for (size_t k = 0; k < keys.size() && k < after.keys.size(); ++k) {
    const SortKey& key = keys[k];
    const std::optional<std::string>& value = after.keys[k];
    if (!value && !key.descending) add(key.expr + " IS NOT NULL", {});
    if (value) add(key.descending ? "(" + key.expr + " < ? OR " + key.expr + " IS NULL)" : key.expr + " > ?", {*value});
    equal += value ? key.expr + " = ? AND " : key.expr + " IS NULL AND ";
    if (value) equal_values.push_back(*value);
  }
  const SortKey tie = TieKey(keys);
  add(tie.expr + (tie.descending ? " < ?" : " > ?"), {after.id});
  return condition;
}

varn_docview_statement FromWhere(const varn_docview_query_input& input) {
  varn_docview_statement statement;
  // The job's table holds the job's documents only. On SQLite the unary + keeps the job's
  // condition from the job's index, which SQLite would take without statistics and sort every
  // row per page, and leaves it the index of the order to walk.
  statement.sql = varn_docview_from(DbCatalog::Quote(input.job_table)) +
                  (input.sqlite ? " WHERE (+b.id_job = ?)" : " WHERE (b.id_job = ?)");
  statement.values.push_back(input.job_id);
  if (input.only_own) {
    statement.sql += " AND (b.id_owner = ?)";
    statement.values.push_back(input.user_id);
  }
  if (input.only_entities) {
    statement.sql += " AND (b.entity_id IN (SELECT entity_id FROM qmv_entities_users WHERE user_id = ?))";
    statement.values.push_back(input.user_id);
  }
  for (const varn_docview_condition* condition : {&input.def_where, &input.search_where}) {
    if (condition->sql.empty()) continue;
    statement.sql += " AND (" + condition->sql + ")";
    statement.values.insert(statement.values.end(), condition->values.begin(), condition->values.end());
  }
  return statement;
}

}  // namespace

std::string varn_docview_order(const varn_docview_definition& definition) {
  const std::vector<SortKey> keys = SortKeys(definition);
  std::string order;
  for (const SortKey& key : keys) order += OrderOf(key) + ", ";
  const SortKey tie = TieKey(keys);
  return order + tie.expr + (tie.descending ? " DESC" : " ASC");
}

varn_docview_statement varn_docview_count(const varn_docview_definition&, const varn_docview_query_input& input) {
  varn_docview_statement from = FromWhere(input);
  return {"SELECT COUNT(*) AS n" + from.sql, from.values};
}

varn_docview_statement varn_docview_select(const varn_docview_definition& definition,
                                           const varn_docview_query_input& input) {
  std::string fields =
      "SELECT d.id_doc AS sysiddoc, b.id_batch AS sysidbatch, b.batch_name AS sysbatch_name, b.id_owner AS "
      "sysbatch_ownerid";
  for (size_t k = 0; k < definition.orderview_fields.size(); ++k) {
    const view_field* field = definition.Find(definition.orderview_fields[k]);
    fields += ", " + (field ? field->sql : std::string("NULL")) + " AS c" + std::to_string(k);
  }
  const std::vector<SortKey> keys = SortKeys(definition);
  for (size_t k = 0; k < keys.size(); ++k) fields += ", " + KeyColumn(keys[k]) + " AS k" + std::to_string(k);
  varn_docview_statement statement = FromWhere(input);
  statement.sql = fields + statement.sql + " ORDER BY " + varn_docview_order(definition);
  return statement;
}

varn_docview_statement varn_docview_page(const varn_docview_definition& definition,
                                         const varn_docview_query_input& input,
                                         const std::optional<varn_docview_position>& after, int rows) {
  varn_docview_query_input from = input;
  if (after) {
    // The position joins the search boxes' conditions, which FromWhere adds last.
    varn_docview_condition position = AfterCondition(SortKeys(definition), *after);
    if (!from.search_where.sql.empty()) {
      position.sql = "(" + position.sql + ") AND (" + from.search_where.sql + ")";
      position.values.insert(position.values.end(), from.search_where.values.begin(), from.search_where.values.end());
    }
    from.search_where = std::move(position);
  }
  varn_docview_statement statement = varn_docview_select(definition, from);
  statement.sql += " LIMIT ?";
  statement.values.push_back(static_cast<long long>(rows));
  return statement;
}

void varn_docview_bind(qmk_recordset& rs, const std::vector<varn_docview_value>& values) {
  for (const varn_docview_value& value : values) std::visit([&](const auto& v) { rs.add_param("", v); }, value);
}

varn_docview_reader::varn_docview_reader(const varn_docview_definition& definition, varn_docview_query_input input,
                                         const std::string& batch_name_filter)
    : definition_(definition), input_(std::move(input)) {
  if (!batch_name_filter.empty()) batch_filter_ = std::make_unique<RegExpMatcher>(batch_name_filter);
}

varn_docview_reader::~varn_docview_reader() = default;

bool varn_docview_reader::filter_valid() const { return !batch_filter_ || batch_filter_->valid(); }

const std::string& varn_docview_reader::filter_error() const {
  static const std::string none;
  return batch_filter_ ? batch_filter_->error() : none;
}

varn_docview_query_input varn_docview_reader::InputFor(varn_client& client) const {
  varn_docview_query_input input = input_;
  input.sqlite = client.db()->engine() == DbEngine::SQLite;
  return input;
}

long long varn_docview_reader::Count(varn_client& client) const {
  const varn_docview_statement count = varn_docview_count(definition_, InputFor(client));
  qmk_recordset rs(client);
  varn_docview_bind(rs, count.values);
  if (!rs.do_select(count.sql)) throw std::runtime_error(rs.last_error());
  return rs.is_eof() ? 0 : rs.get_val_int("n");
}

varn_docview_read varn_docview_reader::Read(varn_client& client, const std::optional<varn_docview_position>& after,
                                            int rows) const {
  varn_docview_read read;
  read.last = after;
  const bool filtering = batch_filter_ && batch_filter_->valid();
  const size_t columns = definition_.orderview_fields.size();
  const size_t keys = SortKeys(definition_).size();
  const varn_docview_query_input input = InputFor(client);
  while (!read.at_end && static_cast<int>(read.records.size()) < rows) {
    const int chunk = rows - static_cast<int>(read.records.size());
    const varn_docview_statement page = varn_docview_page(definition_, input, read.last, chunk);
    qmk_recordset rs(client);
    varn_docview_bind(rs, page.values);
    if (!rs.do_select(page.sql)) throw std::runtime_error(rs.last_error());
    int seen = 0;
    for (; !rs.is_eof(); rs.move_next(), ++seen) {
      varn_docview_position position;
      position.id = rs.get_val_string("sysiddoc");
      for (size_t k = 0; k < keys; ++k) position.keys.push_back(rs.get_value("k" + std::to_string(k)));
      read.last = std::move(position);
      varn_docview_record record;
      record.batch_name = rs.get_val_string("sysbatch_name");
      if (filtering && !batch_filter_->Matches(record.batch_name)) continue;
      for (char c : read.last->id)
        if (c != '{' && c != '}') record.doc_id += c;
      for (size_t k = 0; k < columns; ++k) record.values.push_back(rs.get_value("c" + std::to_string(k)));
      read.records.push_back(std::move(record));
    }
    if (seen < chunk) read.at_end = true;
  }
  return read;
}

std::vector<varn_docview_record> varn_docview_reader::Next(varn_client& client, int rows) {
  if (at_end_) return {};
  varn_docview_read read = Read(client, last_, rows);
  last_ = std::move(read.last);
  at_end_ = read.at_end;
  return std::move(read.records);
}
