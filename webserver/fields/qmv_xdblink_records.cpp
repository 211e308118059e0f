/*
 * Turns a link's conditions and column values into SQL statements and runs them on the outside
 * database. Column checks each name against the table and quotes it, Where builds the condition
 * text, and both share one list of values whose positions give the parameter names. The database
 * and the link are held by reference and must outlive this object.
 */
#include "qmv_xdblink_records.h"

#include <core/db/OutsideDb.h>
#include <core/db/qmk_db.h>

namespace {

// One condition that is not the entity's is enough to pass; an empty list or the entity alone
// throws.
void RefuseWithoutKey(const std::vector<qmv_xdblink_condition>& conditions) {
  for (const qmv_xdblink_condition& condition : conditions)
    if (!condition.entity) return;
  throw OutsideDbError("varn", "No key value selects the record");
}

}  // namespace

qmv_xdblink_records::qmv_xdblink_records(OutsideDb& db, const qmv_xdblink& link) : db_(db), link_(link) {}

std::string qmv_xdblink_records::TableReference() const {
  return OutsideDb::TableReference(link_.link().schema, link_.link().table);
}

std::string qmv_xdblink_records::Column(const std::string& name) {
  std::optional<OutsideColumn> column = db_.FindColumn(link_.link().schema, link_.link().table, name);
  if (!column) throw OutsideDbError("varn", "The table " + link_.link().table + " has no column " + name);
  // The name quoted is the one the catalogue returned, not the one in the configuration.
  return OutsideDb::Quote(column->name);
}

qmv_xdblink_condition qmv_xdblink_records::EntityCondition(const std::string& entity_id) {
  const std::string& column = link_.entity_column();
  const int type = qmk_db::GetFieldType(db_, link_.link().table, column, link_.link().schema);
  std::optional<OutsideValue> value = qmv_xdblink_entity_value(type, entity_id);
  // An id that does not fit the column's type gets a null value and `never`, so Where writes a
  // false condition instead of binding it.
  return {column, value ? *value : OutsideValue::Null(), !value, true};
}

std::string qmv_xdblink_records::Where(const std::vector<qmv_xdblink_condition>& conditions,
                                       std::vector<OutsideValue>& values) {
  RefuseWithoutKey(conditions);
  std::string where;
  for (const qmv_xdblink_condition& condition : conditions) {
    where += where.empty() ? " WHERE " : " AND ";
    // The column is checked even for a condition that can never hold, so a wrong name still
    // throws.
    const std::string column = Column(condition.column);
    if (condition.never) {
      where += "1 = 0";
      continue;
    }
    where += column + " = " + Parameter(values.size());
    values.push_back(condition.value);
  }
  return where;
}

std::optional<OutsideRow> qmv_xdblink_records::Lookup(const std::vector<qmv_xdblink_condition>& conditions) {
  std::vector<OutsideValue> values;
  const std::string statement = "SELECT * FROM " + TableReference() + Where(conditions, values);
  // At most one row is asked for, even when the keys match several.
  std::vector<OutsideRow> rows = db_.Select(statement, values, 1);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

long long qmv_xdblink_records::Insert(const std::vector<std::pair<std::string, OutsideValue>>& columns) {
  if (columns.empty()) return 0;
  std::string names, parameters;
  std::vector<OutsideValue> values;
  for (const auto& [name, value] : columns) {
    names += (names.empty() ? "" : ", ") + Column(name);
    // The parameter takes its number before its value is added, so the first is :p0 and stands for
    // values[0].
    parameters += (parameters.empty() ? "" : ", ") + Parameter(values.size());
    values.push_back(value);
  }
  return db_.Execute("INSERT INTO " + TableReference() + " (" + names + ") VALUES (" + parameters + ")", values);
}

long long qmv_xdblink_records::Update(const std::vector<std::pair<std::string, OutsideValue>>& assignments,
                                      const std::vector<qmv_xdblink_condition>& conditions) {
  // Checked before the empty case, so a missing key throws even when there is nothing to assign.
  RefuseWithoutKey(conditions);
  if (assignments.empty()) return 0;
  std::string set;
  std::vector<OutsideValue> values;
  for (const auto& [name, value] : assignments) {
    set += (set.empty() ? "" : ", ") + Column(name) + " = " + Parameter(values.size());
    values.push_back(value);
  }
  // Where continues the numbering in the same list: after two assignments, :p0 and :p1, the first
  // condition is :p2. It must therefore run after the loop.
  const std::string where = Where(conditions, values);
  return db_.Execute("UPDATE " + TableReference() + " SET " + set + where, values);
}

long long qmv_xdblink_records::Delete(const std::vector<qmv_xdblink_condition>& conditions) {
  std::vector<OutsideValue> values;
  const std::string where = Where(conditions, values);
  return db_.Execute("DELETE FROM " + TableReference() + where, values);
}
