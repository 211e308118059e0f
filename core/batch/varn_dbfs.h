#pragma once
// The job's document table: one row per document of the job's batches with the document's
// id, batch and position and one typed column per index field (dates as date-times, amounts
// and numbers as doubles, integers as integers, anything else as text), named exactly as the
// fields are. The document list reads it; `db_sync_batch` writes it. User columns ("usr$…",
// added by administrators) are written only when a document's row is first inserted, so the
// values set from the document list survive later saves.

#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Job;
class varn_client;
class varn_user_field_info;

class varn_dbfs {
 public:
  // The name of the job's document table: a plain identifier made from the job name ("qmv_jt_",
  // the name's letters and digits, lower-cased and cut, "_" and 8 hexadecimal digits of its
  // MD5), the same for the same name, never the raw name.
  static std::string job_table(const std::string& job_name);
  // The column type of an index field's type code, as DDL ("{TIMESTAMP}" for dates).
  static std::string column_type(int field_type);
  // Creates the job's table when missing and adds a column for each field it lacks. Throws on
  // a database failure.
  static void sync_job_table(varn_client& client, const C_Varnex_Job& job);
  // Rewrites the rows of the batch's documents (inside the caller's transaction): index
  // columns of every document, rows of documents the batch no longer holds removed. A value
  // that does not convert to its column's type is written as NULL and logged. Throws on a
  // database failure.
  static void write_batch_rows(varn_client& client, C_Varnex_Batch& batch);
  // The index fields that get a column: every field but the data template's groups.
  static std::vector<const varn_user_field_info*> table_fields(const C_Varnex_Job& job);
};
