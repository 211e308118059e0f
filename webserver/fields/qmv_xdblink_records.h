#pragma once
// The statements of a database link on its outside database: the lookup of the record that a
// document's keys select, and the insert, update and delete of the record operations. Every
// identifier comes from the link's configuration, is checked against the table's columns and
// quoted; every value is bound. A lookup, modify or delete without a key value is refused
// before a statement is built (the batch's entity alone is no key: it would reach every record
// of the entity). Failures throw OutsideDbError.

#include "qmv_xdblink.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class OutsideDb;

class qmv_xdblink_records {
 public:
  qmv_xdblink_records(OutsideDb& db, const qmv_xdblink& link);

  // The entity's condition, typed after the column's type in the outside catalogue.
  qmv_xdblink_condition EntityCondition(const std::string& entity_id);
  // The first row of the table where all the conditions hold; nullopt for none.
  std::optional<OutsideRow> Lookup(const std::vector<qmv_xdblink_condition>& conditions);
  // Inserts one row of (column, value); the count of rows added.
  long long Insert(const std::vector<std::pair<std::string, OutsideValue>>& columns);
  // Sets the (column, value) assignments on the rows where the conditions hold; the count.
  long long Update(const std::vector<std::pair<std::string, OutsideValue>>& assignments,
                   const std::vector<qmv_xdblink_condition>& conditions);
  // Deletes the rows where the conditions hold; the count.
  long long Delete(const std::vector<qmv_xdblink_condition>& conditions);

  // The table as the statements name it.
  std::string TableReference() const;

 private:
  // The quoted stored name of a column of the link's table; throws for an unknown one.
  std::string Column(const std::string& name);
  // " WHERE …" with the values added to `values`; throws when no key value is among them.
  std::string Where(const std::vector<qmv_xdblink_condition>& conditions, std::vector<OutsideValue>& values);
  static std::string Parameter(size_t index) { return ":p" + std::to_string(index); }

  OutsideDb& db_;
  const qmv_xdblink& link_;
};
