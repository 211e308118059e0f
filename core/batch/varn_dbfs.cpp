/*
 * Keeps a job's document table in step with its batches. A write first brings the table's columns
 * and indexes up to the job's fields, then compares the row ids stored for the batch with the
 * documents in its tree: each document is inserted or updated, and ids left over are deleted.
 * Field values are bound by column type, and one that does not convert becomes NULL without
 * stopping the write. Database failures are thrown, so the caller's transaction decides what
 * becomes of a partly written batch.
 */
#include "varn_dbfs.h"

#include "batch/C_Varnex_Batch.h"
#include "batch/varn_fs.h"
#include "batch/varn_item.h"
#include "client/varn_client.h"
#include "db/DbCatalog.h"
#include "db/DbConnection.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"
#include "job/C_Varnex_Job.h"
#include "job/varn_user_field_info.h"
#include "log/CoreLog.h"
#include "util/NumberText.h"

#include <common/CMD5Checksum.h>
#include <common/DateUtils.h>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

// Caps the readable part of a table name: with the "qmv_jt_" prefix, "_" and 8 digest digits it
// has at most 56 characters, or 62 for the "_batch" index.
constexpr size_t kNameLetters = 40;

bool IsUserColumn(const std::string& name) { return name.rfind("usr$", 0) == 0; }

// The index of a field's column: its values (NULLs first) and then the document id, the order
// the document list reads when sorted by the field, so that a page walks it from the row
// before. The name is short and plain whatever the field is called (the table's name ends in
// the job name's digest).
std::string FieldIndexName(const std::string& table, const std::string& field) {
  // Needs the unquoted table name, since the last 8 characters must be the digest; a closing quote
  // would shift them. The result has 24 characters for any field.
  return "qmv_jx_" + table.substr(table.size() - 8) + "_" + MD5OfBuffer(field.data(), field.size()).substr(0, 8);
}

// The text holds the "{NULLS_FIRST}" placeholder, so it must pass through the dialect's ExpandDdl
// before it is executed.
std::string FieldIndexDdl(const std::string& table, const std::string& field) {
  return "CREATE INDEX " + DbCatalog::Quote(FieldIndexName(table, field)) + " ON " + DbCatalog::Quote(table) + " (" +
         DbCatalog::Quote(field) + "{NULLS_FIRST}, iddoc)";
}

// The whole text must be a number: for "12 EUR" the parse stops at the space, short of the end,
// and nothing is returned.
std::optional<double> DoubleOf(const std::string& text) {
  const std::string plain = f_FormatDecimalSeparator(text, ".");
  char* end = nullptr;
  const double value = std::strtod(plain.c_str(), &end);
  if (plain.empty() || end != plain.c_str() + plain.size()) return std::nullopt;
  return value;
}

// Decimal digits with an optional sign convert; "12.0" stops at the point and gives nothing, even
// though its value is whole.
std::optional<long long> IntegerOf(const std::string& text) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// Binds the field's value as its column's type; false (bound as NULL) when it does not convert.
bool BindValue(qmk_recordset& rs, const std::string& name, const varn_user_field_info& field, const std::string& value,
               const std::string& date_format) {
  // An empty value is a regular NULL and returns true, so the caller does not log it as a failed
  // conversion.
  if (value.empty()) {
    rs.add_param_null(name);
    return true;
  }
  switch (field.GetFieldType()) {
    case varn_user_field_info::type_date:
      // The field's own "date_format" property is asked first, with the client's format handed in
      // as the default.
      if (auto date = ParseDateDay(value, field.get_property("date_format", date_format))) {
        rs.add_param(name, *date);
        return true;
      }
      break;
    case varn_user_field_info::type_amount:
    case varn_user_field_info::type_number:
      if (auto number = DoubleOf(value)) {
        rs.add_param(name, *number);
        return true;
      }
      break;
    case varn_user_field_info::type_integer:
      if (auto number = IntegerOf(value)) {
        rs.add_param(name, *number);
        return true;
      }
      break;
    default:
      rs.add_param(name, value);
      return true;
  }
  // The parameter is bound even on failure, because the statement names it either way.
  rs.add_param_null(name);
  return false;
}

// The ids the table holds for this batch; write_batch_rows strikes out the ones it meets again and
// deletes the rest.
std::set<std::string> StoredIds(varn_client& client, const std::string& table, const std::string& batch_id) {
  std::set<std::string> ids;
  qmk_recordset rs(client);
  rs.add_param_id("b", batch_id);
  if (!rs.do_select("SELECT iddoc FROM " + table + " WHERE idbatch = :b")) throw std::runtime_error(rs.last_error());
  for (; !rs.is_eof(); rs.move_next()) ids.insert(rs.get_val_string("iddoc"));
  return ids;
}

// Searches by document id alone, whatever batch the row belongs to.
bool RowExists(varn_client& client, const std::string& table, const std::string& id) {
  qmk_recordset rs(client);
  rs.add_param("id", id);
  if (!rs.do_select("SELECT iddoc FROM " + table + " WHERE iddoc = :id")) throw std::runtime_error(rs.last_error());
  return !rs.is_eof();
}

void WriteRow(varn_client& client, const std::string& table, C_Varnex_Batch& batch, varn_item& document,
              const std::vector<const varn_user_field_info*>& fields, bool insert) {
  qmk_recordset rs(client);
  rs.add_param_id("iddoc", document.get_guid());
  rs.add_param_id("idbatch", batch.GetGuid());
  // Positions in the tree start at 0, those in the table at 1.
  rs.add_param("docpos", batch.GetFS().find_item_position(&document) + 1);
  std::string columns = "iddoc, idbatch, docpos", values = ":iddoc, :idbatch, :docpos",
              assignments = "idbatch = :idbatch, docpos = :docpos";
  for (size_t i = 0; i < fields.size(); ++i) {
    const varn_user_field_info& field = *fields[i];
    if (!insert && IsUserColumn(field.name)) continue;  // set from the document list; kept
    // Parameters are numbered rather than named after the field, since a field name may hold
    // characters a parameter cannot. A skipped user column merely leaves a gap in the numbers.
    const std::string param = "f" + std::to_string(i);
    const std::string value = document.get_FieldValue(field.name);
    if (!BindValue(rs, param, field, value, client.getDateFormat()))
      LogCoreInfo("varn_dbfs::write_batch_rows", "The value of '" + field.name + "' of document " +
                                                     document.get_guid() + " is no " +
                                                     GetFieldTypeName(field.GetFieldType()) + ": written as NULL");
    const std::string column = DbCatalog::Quote(field.name);
    columns += ", " + column;
    values += ", :" + param;
    assignments += ", " + column + " = :" + param;
  }
  const std::string sql = insert ? "INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")"
                                 : "UPDATE " + table + " SET " + assignments + " WHERE iddoc = :iddoc";
  rs.execute_or_throw(sql);
}

}  // namespace

std::string varn_dbfs::job_table(const std::string& job_name) {
  std::string letters;
  for (char c : job_name) {
    if (letters.size() >= kNameLetters) break;
    if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 128)
      letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // The digest covers the raw name, so names that reduce to the same letters stay apart: "Invoices
  // 2024" and "invoices-2024" both give "invoices2024" but end in different digits.
  return "qmv_jt_" + letters + "_" + MD5OfBuffer(job_name.data(), job_name.size()).substr(0, 8);
}

// The date type is a placeholder that the dialect's ExpandDdl replaces; the other types are used
// as they stand.
std::string varn_dbfs::column_type(int field_type) {
  switch (field_type) {
    case varn_user_field_info::type_date:
      return "{TIMESTAMP}";
    case varn_user_field_info::type_amount:
    case varn_user_field_info::type_number:
      return "DOUBLE PRECISION";
    case varn_user_field_info::type_integer:
      return "INTEGER";
    default:
      return "TEXT";
  }
}

std::vector<const varn_user_field_info*> varn_dbfs::table_fields(const C_Varnex_Job& job) {
  std::vector<const varn_user_field_info*> fields;
  // Seeding the set with the fixed columns keeps a field called, say, "docpos" from getting a
  // second column of that name. Of fields with the same name the first one wins. The pointers
  // returned belong to the job and last no longer than its fields.
  std::set<std::string> seen = {"iddoc", "idbatch", "docpos"};
  for (const auto& field : job.fields)
    if (field && !field->name.empty() && !field->is_xsd_group() && seen.insert(field->name).second)
      fields.push_back(field.get());
  return fields;
}

// Only adds: columns of fields the job has dropped stay with their values, and a column keeps its
// type when the field's type changes.
void varn_dbfs::sync_job_table(varn_client& client, const C_Varnex_Job& job) {
  DbLease lease = client.db();
  DbCatalog catalog(*lease);
  const std::string table = job_table(job.Name);
  const std::string quoted = DbCatalog::Quote(table);
  if (catalog.FindTable(table).empty()) {
    lease->Execute("CREATE TABLE " + quoted + " (iddoc TEXT PRIMARY KEY, idbatch TEXT NOT NULL, docpos INTEGER)");
    lease->Execute("CREATE INDEX " + DbCatalog::Quote(table + "_batch") + " ON " + quoted + " (idbatch)");
  }
  // Read after the table is created, so a new table takes the same path as an old one: it has the
  // fixed columns and gets the rest below.
  std::set<std::string> present, indexed;
  for (const DbColumn& column : catalog.Columns(table)) present.insert(column.name);
  for (std::string& name : catalog.Indexes(table)) indexed.insert(std::move(name));
  // Column and index are checked separately, so a column that lacks its index still gets one. The
  // column comes first because the index names it.
  for (const varn_user_field_info* field : table_fields(job)) {
    if (!present.count(field->name))
      lease->Execute(lease->dialect().ExpandDdl("ALTER TABLE " + quoted + " ADD COLUMN " +
                                                DbCatalog::Quote(field->name) + " " + column_type(field->type)));
    if (!indexed.count(FieldIndexName(table, field->name)))
      lease->Execute(lease->dialect().ExpandDdl(FieldIndexDdl(table, field->name)));
  }
}

void varn_dbfs::write_batch_rows(varn_client& client, C_Varnex_Batch& batch) {
  const C_Varnex_Job* job = batch.GetJob();
  if (!job) return;
  sync_job_table(client, *job);
  const std::string table = DbCatalog::Quote(job_table(job->Name));
  const std::vector<const varn_user_field_info*> fields = table_fields(*job);
  // Read before any row is written. With A and B stored and B and C in the batch, B is struck out
  // and updated, C is inserted unless it has a row elsewhere, and A remains to be deleted.
  std::set<std::string> stored = StoredIds(client, table, batch.GetGuid());
  varn_fs& fs = batch.GetFS();
  for (int i = 0; i < fs.get_item_count(); ++i) {
    varn_item& document = *fs.get_item(i);
    // The id is brought to canonical form so that it compares equal to the stored ids.
    const std::string id = varn_canonical_id(document.get_guid());
    // An id not stored for this batch may still have a row under another one, as when a document
    // changed batches. The id is the primary key, so that row is updated and takes this batch's id
    // instead of a second insert failing.
    const bool insert = !stored.erase(id) && !RowExists(client, table, id);
    WriteRow(client, table, batch, document, fields, insert);
  }
  for (const std::string& gone : stored) {
    qmk_recordset rs(client);
    rs.add_param("id", gone);
    rs.execute_or_throw("DELETE FROM " + table + " WHERE iddoc = :id");
  }
}
