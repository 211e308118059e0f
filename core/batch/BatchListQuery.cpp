/*
 * Turns one SELECT over the batch status rows into list entries, then runs one more query per
 * entry to count its documents by state. The caller's recordset carries the values bound for the
 * condition, while each count uses a recordset of its own. A failed statement throws, so a caller
 * gets the complete list or none.
 */
#include "BatchListQuery.h"

#include "db/qmk_recordset.h"

#include <stdexcept>

std::vector<qmk_batch_entry> BatchListQuery::Read(varn_client& client, qmk_recordset& rs, const std::string& where,
                                                  const std::string& order, int limit) {
  // The inner join drops a batch whose job row is missing; the left joins keep one without an
  // editor or owner. The condition and the order go into the text as they are, so values belong in
  // the recordset's parameters. A limit of 0 or less adds no LIMIT.
  if (!rs.do_select(
          "SELECT b.id_job, j.job_name, b.id_batch, b.batch_name, b.status, b.entity_id, e.name AS editor, "
          "o.name AS owner, b.batch_documents, b.batch_images, b.batch_errors, b.batch_toconfig, b.last_changes, "
          "b.date_created FROM qmv_batches_status b JOIN qmv_jobs j ON j.id_job = b.id_job "
          "LEFT JOIN qmv_users e ON e.id = b.id_usr LEFT JOIN qmv_users o ON o.id = b.id_owner WHERE " +
          where + " ORDER BY " + order + (limit > 0 ? " LIMIT " + std::to_string(limit) : "")))
    throw std::runtime_error(rs.last_error());
  std::vector<qmk_batch_entry> entries;
  for (; !rs.is_eof(); rs.move_next()) entries.push_back(EntryFromRow(rs));
  // Counted after the list is read, as the recordset holds one statement at a time.
  for (auto& entry : entries) CountDocuments(client, entry);
  return entries;
}

qmk_batch_entry BatchListQuery::EntryFromRow(const qmk_recordset& rs) {
  qmk_batch_entry entry;
  entry.job_id = rs.get_val_string("id_job");
  entry.job_name = rs.get_val_string("job_name");
  entry.batch_id = rs.get_val_string("id_batch");
  entry.batch_name = rs.get_val_string("batch_name");
  entry.status = rs.get_val_string("status");
  entry.entity = rs.get_val_string("entity_id");
  entry.last_editor = rs.get_val_string("editor");
  entry.owner = rs.get_val_string("owner");
  entry.documents = static_cast<int>(rs.get_val_int("batch_documents"));
  entry.images = static_cast<int>(rs.get_val_int("batch_images"));
  entry.errors = static_cast<int>(rs.get_val_int("batch_errors"));
  entry.toconfig = static_cast<int>(rs.get_val_int("batch_toconfig"));
  // A NULL date leaves the entry's own initial value in place.
  if (auto changed = rs.get_val_date("last_changes")) entry.time_stamp = *changed;
  if (auto created = rs.get_val_date("date_created")) entry.date_created = *created;
  return entry;
}

void BatchListQuery::CountDocuments(varn_client& client, qmk_batch_entry& entry) {
  qmk_recordset rs(client);
  rs.add_param_id("id", entry.batch_id);
  // Only states that occur get a key: three documents in one state and one in another give two
  // keys, 3 and 1.
  if (!rs.do_select("SELECT doc_status, COUNT(*) AS n FROM qmv_doc_status WHERE id_batch = :id GROUP BY doc_status"))
    throw std::runtime_error(rs.last_error());
  for (; !rs.is_eof(); rs.move_next())
    entry.documents_by_state[rs.get_val_string("doc_status")] = static_cast<int>(rs.get_val_int("n"));
}
