#include "varn_docview_query.h"

#include "varn_docview_catalogue.h"

#include <core/db/DbCatalog.h>
#include <core/db/qmk_recordset.h>

#include <stdexcept>

namespace {

std::string NullsFirst(const std::string& column, const std::string& direction) {
  return "(CASE WHEN " + column + " IS NULL THEN 0 ELSE 1 END)" + direction + ", " + column + direction;
}

varn_docview_statement FromWhere(const varn_docview_query_input& input) {
  varn_docview_statement statement;
  statement.sql = varn_docview_from(DbCatalog::Quote(input.job_table)) + " WHERE (b.id_job = ?)";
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
  std::string order;
  auto add = [&](const std::string& part) { order += (order.empty() ? "" : ", ") + part; };
  for (const sort_field& sort : definition.sort_fields)
    if (const view_field* field = definition.Find(sort.dbname))
      add(NullsFirst(field->sql, sort.type == 1 ? " ASC" : " DESC"));
  if (order.empty()) {
    add(NullsFirst("d.doc_creation", " ASC"));
    for (const std::string& dbname : definition.orderview_fields)
      if (dbname.find("[docpos]") != std::string::npos) {
        add("jt.docpos ASC");
        break;
      }
  }
  add("d.id_doc ASC");
  return order;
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
  varn_docview_statement statement = FromWhere(input);
  statement.sql = fields + statement.sql + " ORDER BY " + varn_docview_order(definition);
  return statement;
}

varn_docview_statement varn_docview_page(const varn_docview_definition& definition,
                                         const varn_docview_query_input& input, long long offset, int rows) {
  varn_docview_statement statement = varn_docview_select(definition, input);
  statement.sql += " LIMIT ? OFFSET ?";
  statement.values.push_back(static_cast<long long>(rows));
  statement.values.push_back(offset);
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

long long varn_docview_reader::Count(varn_client& client) const {
  const varn_docview_statement count = varn_docview_count(definition_, input_);
  qmk_recordset rs(client);
  varn_docview_bind(rs, count.values);
  if (!rs.do_select(count.sql)) throw std::runtime_error(rs.last_error());
  return rs.is_eof() ? 0 : rs.get_val_int("n");
}

std::vector<varn_docview_record> varn_docview_reader::Next(varn_client& client, int rows) {
  std::vector<varn_docview_record> records;
  const bool filtering = batch_filter_ && batch_filter_->valid();
  const size_t columns = definition_.orderview_fields.size();
  while (!at_end_ && static_cast<int>(records.size()) < rows) {
    const int chunk = rows - static_cast<int>(records.size());
    const varn_docview_statement page = varn_docview_page(definition_, input_, offset_, chunk);
    qmk_recordset rs(client);
    varn_docview_bind(rs, page.values);
    if (!rs.do_select(page.sql)) throw std::runtime_error(rs.last_error());
    int read = 0;
    for (; !rs.is_eof(); rs.move_next(), ++read) {
      varn_docview_record record;
      record.batch_name = rs.get_val_string("sysbatch_name");
      if (filtering && !batch_filter_->Matches(record.batch_name)) continue;
      for (char c : rs.get_val_string("sysiddoc"))
        if (c != '{' && c != '}') record.doc_id += c;
      for (size_t k = 0; k < columns; ++k) record.values.push_back(rs.get_value("c" + std::to_string(k)));
      records.push_back(std::move(record));
    }
    offset_ += read;
    if (read < chunk) at_end_ = true;
  }
  return records;
}
