/*
 * Serves parameter reads and writes, recordset field access and single-value lookups over one
 * leased connection. Outside a transaction, parameter reads try the process-wide SystemParameters
 * copy first and fill it after a query; writes go to the database and then drop the copy. Most
 * database work runs inside CoreGuard, with a nonzero result for success and 0 for nothing found
 * or refused.
 */
#include "qmk_db.h"

#include "OutsideDb.h"

#include "DbCatalog.h"
#include "DbConnection.h"
#include "DbTime.h"
#include "SchemaUpdater.h"
#include "SystemParameters.h"
#include "log/CoreLog.h"
#include "qmk_recordset.h"

// connection_ refers to what lease_ holds, so lease_ must stay declared before it in the class:
// members are initialised in declaration order.
qmk_db::qmk_db(DbLease lease) : lease_(std::move(lease)), connection_(*lease_) {}

qmk_db::qmk_db(DbConnection& connection) : qmk_db(DbLease::Of(connection)) {}

int qmk_db::qmv_sys_get_param(const std::string& name, std::string& value, const std::string& default_value) {
  // Set first, so that each path that finds nothing leaves the default in place.
  value = default_value;
  // Read inside a transaction, a value may yet be rolled back: it is neither taken from the
  // process's copy nor kept there.
  const bool shared = !connection_.InTransaction();
  const std::string& database = connection_.description();
  if (shared)
    if (auto kept = SystemParameters::Instance().Find(database, name)) {
      // The copy can also record that the parameter is absent, which answers with the default
      // without a query.
      if (!*kept) return 0;
      value = **kept;
      return 1;
    }
  return CoreGuard("qmk_db::qmv_sys_get_param", [&] {
    std::string stored;
    soci::indicator indicator = soci::i_null;
    connection_.sql() << "SELECT value FROM qmv_params WHERE property = :p", soci::use(name, "p"),
        soci::into(stored, indicator);
    SystemParameters::Value read;
    // A missing row and a NULL value both count as absent, while a stored empty text is a real
    // value and gives result 1.
    if (connection_.sql().got_data() && indicator == soci::i_ok) read = stored;
    // Absence is kept too; otherwise a parameter that was never set would cost a query at every
    // read.
    if (shared) SystemParameters::Instance().Keep(database, name, read);
    if (!read) return 0;
    value = std::move(*read);
    return 1;
  });
}

int qmk_db::qmv_sys_set_param(const std::string& name, const std::string& value) {
  std::string reason;
  return qmv_sys_set_param(name, value, reason);
}

int qmk_db::qmv_sys_set_param(const std::string& name, const std::string& value, std::string& reason) {
  // Refused before any SQL runs. SchemaUpdater writes the version row with its own statement and
  // does not pass through here.
  if (name.empty() || name == SchemaUpdater::kVersionParam) {
    reason = name.empty() ? "A system parameter needs a name" : "The system parameter " + name + " is read-only";
    return 0;
  }
  return CoreGuard("qmk_db::qmv_sys_set_param", reason, [&] {
    // Written inside a transaction, the value reaches the other connections at its commit;
    // a read of theirs meanwhile keeps the old one until kRecheckAfter.
    connection_.sql() << connection_.dialect().Upsert("qmv_params", {"property"}, {"value"}),
        soci::use(name, "property"), soci::use(value, "value");
    // Comes after the write, so a write that throws leaves the kept value alone.
    SystemParameters::Instance().Forget(connection_.description(), name);
    return 1;
  });
}

std::string qmk_db::rs_get_fieldvalue(qmk_recordset& rs, const std::string& field, const std::string& default_value) {
  return rs.get_value(field).value_or(default_value);
}

std::optional<std::tm> qmk_db::rs_get_fieldvalue_date(qmk_recordset& rs, const std::string& field) {
  return rs.get_val_date(field);
}

int qmk_db::rs_field_value_exist(const std::string& table, const std::string& field, const std::string& value) {
  return CoreGuard("qmk_db::rs_field_value_exist", [&] {
    DbCatalog catalog(connection_);
    // Table and column names cannot be bound as parameters, so they pass the catalogue's check
    // before being joined into the SQL; the value is bound.
    std::string sql = "SELECT 1 FROM " + catalog.CheckedTable(table) + " WHERE " + catalog.CheckedColumn(table, field) +
                      " = :v" + connection_.dialect().Limit(1);
    int found = 0;
    connection_.sql() << sql, soci::use(value, "v"), soci::into(found);
    return connection_.sql().got_data() ? 1 : 0;
  });
}

int qmk_db::rs_get_table_field_value(const std::string& table, const std::string& field, const std::string& key_field,
                                     const std::string& key, std::string& value) {
  value.clear();
  return CoreGuard("qmk_db::rs_get_table_field_value", [&] {
    DbCatalog catalog(connection_);
    std::string sql = "SELECT " + catalog.CheckedColumn(table, field) + " FROM " + catalog.CheckedTable(table) +
                      " WHERE " + catalog.CheckedColumn(table, key_field) + " = :k" + connection_.dialect().Limit(1);
    qmk_recordset rs(connection_);
    rs.add_param("k", key);
    // A failed select and an empty result both return 0, with value already cleared.
    if (!rs.do_select(sql) || rs.is_eof()) return 0;
    // The column is read under the name the result gives it. A NULL field gives empty text but
    // still result 1, because the row exists.
    value = rs.get_val_string(rs.field_name(0));
    return 1;
  });
}

std::string qmk_db::db_date_tostring(varn_client& /*client*/, const std::tm& date) { return FormatDbTime(date); }

int qmk_db::GetFieldType(OutsideDb& connection, const std::string& table, const std::string& column,
                         const std::string& schema) {
  std::optional<OutsideColumn> found = connection.FindColumn(schema, table, column);
  return found ? found->type : 0;
}
