#pragma once
// The core's database helper of one operation: system parameters (table qmv_params), field
// reads of a recordset, and single-value lookups whose table and column names are checked
// against the schema.

#include "DbLease.h"

#include <ctime>
#include <optional>
#include <string>

class OutsideDb;
class qmk_recordset;
class varn_client;

class qmk_db {
 public:
  // Throws DbError when the client has no connection. Defined with the client
  // (client/varn_client_db.cpp), so that this folder needs none of it.
  explicit qmk_db(varn_client& client);
  // Holds the lease for its whole life.
  explicit qmk_db(DbLease lease);
  // A connection the caller owns and keeps open for this object's life.
  explicit qmk_db(DbConnection& connection);

  // The stored value (result nonzero), else the default (result 0).
  int qmv_sys_get_param(const std::string& name, std::string& value, const std::string& default_value);
  // Stores the value; the schema version row belongs to the core and is refused.
  int qmv_sys_set_param(const std::string& name, const std::string& value);
  // The same, with why it was refused in `reason` (empty on success).
  int qmv_sys_set_param(const std::string& name, const std::string& value, std::string& reason);

  // The field of the current record as text; the default for NULL or a missing field.
  std::string rs_get_fieldvalue(qmk_recordset& rs, const std::string& field, const std::string& default_value);
  // The date of the field; nullopt for NULL, a missing field or a text that is no date.
  std::optional<std::tm> rs_get_fieldvalue_date(qmk_recordset& rs, const std::string& field);
  // A date in the database's format, "YYYY-MM-DD HH:MM:SS", the same on both engines.
  static std::string db_date_tostring(varn_client& client, const std::tm& date);

  // Nonzero when a row of `table` has `value` in `field`.
  int rs_field_value_exist(const std::string& table, const std::string& field, const std::string& value);
  // `field` of the first row whose `key_field` equals `key`; nonzero when found.
  int rs_get_table_field_value(const std::string& table, const std::string& field, const std::string& key_field,
                               const std::string& key, std::string& value);

  // The ADO type code of a column of an outside table (3 integer, 131 numeric, 202 text, 135
  // date-time, 200 any other) as the outside catalogue reports it; 0 for an unknown column.
  // Throws OutsideDbError when the table cannot be read.
  static int GetFieldType(OutsideDb& connection, const std::string& table, const std::string& column,
                          const std::string& schema);
  // The filter conditions' shown labels ("Sea igual a", "Hoy", … as translated in the client's
  // language) and their stored codes ("=", "TODAY", …), thirteen pairs. Defined with the
  // client (client/qmk_db_conditions.cpp).
  // The code of the label in `text`, written over it; nonzero when the label is known (an
  // unknown label is left as it is).
  static int text_to_condition(const varn_client& client, std::string& text);
  // The label of `code` in `text`; nonzero when the code is known (else `text` := the code).
  static int condition_to_text(const varn_client& client, const std::string& code, std::string& text);

 private:
  DbLease lease_;
  DbConnection& connection_;
};
