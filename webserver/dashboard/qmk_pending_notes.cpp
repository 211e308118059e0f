/*
 * Reads pending notes from one of two tables and offers a filter to narrow them. Read checks the
 * table name, runs the statement built for it and turns each record into a Row. It does not apply
 * the user's filters: the caller gets them from FilterOf and asks Accepts about each row.
 */
#include "qmk_pending_notes.h"

#include <common/RegExpMatch.h>
#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/db/varn_ids.h>
#include <core/users/qmv_user.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Drops braces wherever they stand: "{12AB}" becomes "12AB".
std::string WithoutBraces(std::string id) {
  id.erase(std::remove_if(id.begin(), id.end(), [](char c) { return c == '{' || c == '}'; }), id.end());
  return id;
}

// The statement of one list; only the table name (one of two constants) enters its text.
std::string Statement(const std::string& table) {
  // A type note joins every document of its type, so with three such documents it comes back three
  // times under the same noteguid; a document note joins by the document's own id.
  const std::string parent = table == qmk_pending_notes::kTypeNotes ? "d.id_type" : "d.id_doc";
  // The roles are tested with IN rather than joined, so two roles in one job do not double the
  // rows. The noteguid settles the order of notes with equal dates.
  return "SELECT d.id_type, n.parentid AS typeguid, n.username AS usrname, n.datetime AS notedate, "
         "n.note_text AS note, n.status, n.status_changed_by, n.status_changed_at, n.noteguid, d.id_batch, b.id_job, "
         "j.job_name AS thejob_name, b.batch_name AS thebatch_name, b.id_owner AS thebatch_id_owner "
         "FROM qmv_doc_status d JOIN " +
         table + " n ON n.parentid = " + parent +
         " JOIN qmv_batches_status b ON b.id_batch = d.id_batch JOIN qmv_jobs j ON j.id_job = b.id_job "
         "WHERE n.status = 'PENDING' AND d.id_batch IN (SELECT b2.id_batch FROM qmv_batches_status b2 "
         "WHERE b2.id_job IN (SELECT r.job_id FROM qmv_job_user_roles r JOIN qmv_users u ON u.id = r.usr_id "
         "WHERE r.usr_id = :usr_id)) ORDER BY n.datetime DESC, n.noteguid";
}

}  // namespace

// Both conditions must hold; an empty expression lets every batch name through.
bool qmk_pending_notes::Filter::Accepts(const Row& row) const {
  if (own_only && !varn_compare_ids(user_id, row.owner_id)) return false;
  return batch_regex.empty() || RegExpMatch(batch_regex, row.batch_name);
}

// Parameters that are not set fall back to "0" and "", which filter nothing.
qmk_pending_notes::Filter qmk_pending_notes::FilterOf(qmv_user& user) {
  Filter filter;
  filter.user_id = user.id();
  filter.own_only = user.get_param_value("view_only_own_batches", "0") == "1";
  filter.batch_regex = user.get_param_value("uservar.batches_regex_filter", "");
  return filter;
}

std::vector<qmk_pending_notes::Row> qmk_pending_notes::Read(varn_client& client, const std::string& table,
                                                            const std::string& user_id) {
  // Must come before Statement, which puts the name into the SQL text and would treat any unknown
  // name as document notes.
  if (table != kTypeNotes && table != kDocumentNotes) throw std::invalid_argument("not a notes table: " + table);
  qmk_recordset rs(client);
  rs.add_param_id("usr_id", user_id);
  if (!rs.do_select(Statement(table))) throw std::runtime_error(rs.last_error());
  qmk_db db(client);
  std::vector<Row> rows;
  for (; !rs.is_eof(); rs.move_next()) {
    Row row;
    row.id_type = db.rs_get_fieldvalue(rs, "id_type", "");
    // Braces are removed from typeguid, noteguid and id_job; id_type, id_batch and owner_id keep
    // the form the database gives.
    row.typeguid = WithoutBraces(db.rs_get_fieldvalue(rs, "typeguid", ""));
    row.usrname = db.rs_get_fieldvalue(rs, "usrname", "");
    row.notedate = db.rs_get_fieldvalue_date(rs, "notedate");
    row.note = db.rs_get_fieldvalue(rs, "note", "");
    row.noteguid = WithoutBraces(db.rs_get_fieldvalue(rs, "noteguid", ""));
    row.id_batch = db.rs_get_fieldvalue(rs, "id_batch", "");
    row.id_job = WithoutBraces(db.rs_get_fieldvalue(rs, "id_job", ""));
    row.job_name = db.rs_get_fieldvalue(rs, "thejob_name", "");
    row.batch_name = db.rs_get_fieldvalue(rs, "thebatch_name", "");
    row.owner_id = db.rs_get_fieldvalue(rs, "thebatch_id_owner", "");
    rows.push_back(std::move(row));
  }
  return rows;
}
