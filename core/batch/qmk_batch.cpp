/*
 * Keeps the database row that tells where a batch stands in its life: written when the batch is
 * saved, listed for processing, export or archiving, claimed by one server, and given its next
 * state at the end. A server reads a list first and then claims each batch with
 * lock_batch_for_processing, since a list may be outdated by the time it is used. A claim ends
 * through one of the set_..._status methods for a finished run, or is given back by release_claim
 * or release_leftover_claims. Apart from write_row, the methods do their work inside CoreGuard.
 */
#include "qmk_batch.h"

#include "BatchListQuery.h"
#include "BatchStageRule.h"
#include "BatchStates.h"
#include "C_Varnex_Batch.h"
#include "client/ProgramRun.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/DbTransaction.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"
#include "job/C_Varnex_Job.h"
#include "job/qmk_job.h"
#include "log/CoreLog.h"

#include <chrono>
#include <stdexcept>

namespace {

constexpr int kDefaultArchiveDays = 60;
constexpr int kMinimumArchiveDays = 2;

// The archive age of a job: its setting, the default when it is no number, and never less
// than the two days the job screen allows.
int ArchiveDays(const std::string& text) {
  // The number must fill the whole text: "30" gives 30, but "30 days" uses only 2 of its 7
  // characters and gives the default 60. "1" and "-5" are raised to 2, while an empty text or a
  // number too large for int throws and ends in the default too.
  try {
    size_t used = 0;
    int days = std::stoi(text, &used);
    if (used != text.size()) return kDefaultArchiveDays;
    return days < kMinimumArchiveDays ? kMinimumArchiveDays : days;
  } catch (const std::exception&) {
    return kDefaultArchiveDays;
  }
}

std::string JobParam(varn_client& client, const std::string& job_id, const std::string& key,
                     const std::string& default_value) {
  // The result of get_param is not looked at: the caller gets whatever was left in value, which is
  // empty when nothing was written.
  std::string value;
  qmk_job::get_param(client, job_id, key, value, default_value);
  return value;
}

// Ends a server's claim on the batch: the new state, the four counters when given, the end
// time; the claim's server is cleared so that the batch can be claimed again later.
int WriteRunEnd(varn_client& client, const std::string& batch_id, const std::string& state, const int* counters) {
  qmk_recordset rs(client);
  rs.add_param("status", state);
  rs.add_param("now", NowLocalTm());
  std::string counter_sql;
  // Parameters and SQL text are added together, so that without counters the four columns keep
  // their values. The array must hold four numbers in the order documents, images, errors,
  // toconfig.
  if (counters) {
    rs.add_param("documents", counters[0]);
    rs.add_param("images", counters[1]);
    rs.add_param("errors", counters[2]);
    rs.add_param("toconfig", counters[3]);
    counter_sql =
        ", batch_documents = :documents, batch_images = :images, batch_errors = :errors, batch_toconfig = :toconfig";
  }
  rs.add_param_id("id", batch_id);
  // The row is found by its id alone, whatever state it is in, so 0 means that no batch has this
  // id.
  return rs.execute_or_throw(
             "UPDATE qmv_batches_status SET status = :status, last_changes = :now, process_ended = :now, "
             "process_server = NULL, process_host = NULL, process_program = NULL, process_run = NULL, "
             "process_from = NULL" +
             counter_sql + " WHERE id_batch = :id") > 0
             ? 1
             : 0;
}

// Gives back the claims the condition selects: a batch taken from the processing list returns
// to the state it was listed in, an export claim leaves the state as it was.
int GiveBack(qmk_recordset& rs, const std::string& condition) {
  // The caller adds the parameters its condition uses before the call; the names in_process and
  // created are taken here. An in_process batch that came from "reprocess" returns to "reprocess",
  // one without a noted origin becomes "created", and a claimed "ready_to_export" batch stays as
  // it is. The result is the number of rows given back.
  rs.add_param("in_process", "in_process");
  rs.add_param("created", "created");
  return static_cast<int>(rs.execute_or_throw(
      "UPDATE qmv_batches_status SET status = CASE WHEN status = :in_process THEN COALESCE(process_from, :created) "
      "ELSE status END, process_server = NULL, process_host = NULL, process_program = NULL, process_run = NULL, "
      "process_from = NULL WHERE " +
      condition));
}

}  // namespace

int qmk_batch::set_status(varn_client& client, const std::string& job_id, const std::string& batch_id,
                          const std::string& batch_name, const std::string& status, const std::string& user_id,
                          const std::string& entity_id, const std::string& date) {
  return CoreGuard("qmk_batch::set_status", [&] {
    // An unknown state is refused before anything is written, because the lists and claims select
    // rows by comparing these exact words.
    if (!IsBatchState(status)) throw std::runtime_error("Unknown batch state '" + status + "'");
    qmk_recordset rs(client);
    rs.add_param_id("id_batch", batch_id);
    rs.add_param_id("id_job", job_id);
    rs.add_param("batch_name", batch_name);
    rs.add_param("status", status);
    rs.add_param_id("id_usr", user_id);
    rs.add_param("entity_id", entity_id);
    rs.add_param("last_changes", NowLocalTm());
    // A date that can't be parsed falls back to the current time, so a new row still gets a
    // creation date.
    auto created = ParseDbTime(date);
    rs.add_param("date_created", created ? *created : NowLocalTm());
    // One statement serves both a new and a known batch. For a known one only state, user, entity
    // and last change are replaced; its job, name and creation date stay as first written, even
    // when other values are passed in.
    rs.execute_or_throw(
        "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name, status, id_usr, entity_id, last_changes, "
        "date_created) VALUES (:id_batch, :id_job, :batch_name, :status, :id_usr, :entity_id, :last_changes, "
        ":date_created) ON CONFLICT (id_batch) DO UPDATE SET status = excluded.status, id_usr = excluded.id_usr, "
        "entity_id = excluded.entity_id, last_changes = excluded.last_changes");
    return 1;
  });
}

// Leaves last_changes alone, so that a new owner does not restart the archive age that
// get_to_archive_batch_list measures from it. 0 means the batch has no row.
int qmk_batch::set_batch_owner(varn_client& client, const std::string& user_id, const std::string& batch_id) {
  return CoreGuard("qmk_batch::set_batch_owner", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("owner", user_id);
    rs.add_param_id("id", batch_id);
    return rs.execute_or_throw("UPDATE qmv_batches_status SET id_owner = :owner WHERE id_batch = :id") > 0 ? 1 : 0;
  });
}

// The owner is bound here as plain text, not as an id like the one in set_batch_owner;
// last_changes stays untouched in the same way.
int qmk_batch::set_imap_owner(varn_client& client, const std::string& batch_id, const std::string& owner) {
  return CoreGuard("qmk_batch::set_imap_owner", [&] {
    qmk_recordset rs(client);
    rs.add_param("owner", owner);
    rs.add_param_id("id", batch_id);
    return rs.execute_or_throw("UPDATE qmv_batches_status SET imap_owner = :owner WHERE id_batch = :id") > 0 ? 1 : 0;
  });
}

int qmk_batch::get_status(varn_client& client, const std::string& batch_id, std::string& status, void*) {
  // Cleared outside the guard, so that the caller never keeps an old state when the query fails or
  // the batch is unknown.
  status.clear();
  return CoreGuard("qmk_batch::get_status", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("id", batch_id);
    if (!rs.do_select("SELECT status FROM qmv_batches_status WHERE id_batch = :id"))
      throw std::runtime_error(rs.last_error());
    // No row is an ordinary answer and gives 0 without an exception; only a failed query throws.
    if (rs.is_eof()) return 0;
    status = rs.get_val_string("status");
    return 1;
  });
}

int qmk_batch::set_entity(varn_client& client, const std::string& user_id, const std::string& batch_id,
                          const std::string& entity_id) {
  return CoreGuard("qmk_batch::set_entity", [&] {
    qmk_recordset rs(client);
    // An empty entity is stored as NULL, so clearing the entity and never having had one look the
    // same to queries on this column.
    if (entity_id.empty())
      rs.add_param_null("entity");
    else
      rs.add_param("entity", entity_id);
    rs.add_param_id("user", user_id);
    rs.add_param("now", NowLocalTm());
    rs.add_param_id("id", batch_id);
    return rs.execute_or_throw(
               "UPDATE qmv_batches_status SET entity_id = :entity, id_usr = :user, last_changes = :now "
               "WHERE id_batch = :id") > 0
               ? 1
               : 0;
  });
}

int qmk_batch::get_batch_info(varn_client& client, const std::string& batch_id, std::string& editor_id,
                              std::string& owner_id, std::string& imap_owner) {
  // All three results are emptied first, so a failure or an unknown batch can't leave a mix of old
  // and new values.
  editor_id.clear();
  owner_id.clear();
  imap_owner.clear();
  return CoreGuard("qmk_batch::get_batch_info", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("id", batch_id);
    if (!rs.do_select("SELECT id_usr, id_owner, imap_owner FROM qmv_batches_status WHERE id_batch = :id"))
      throw std::runtime_error(rs.last_error());
    if (rs.is_eof()) return 0;
    // The editor is the id_usr column, which the methods that take a user id overwrite, while
    // id_owner is changed by set_batch_owner alone here.
    editor_id = rs.get_val_string("id_usr");
    owner_id = rs.get_val_string("id_owner");
    imap_owner = rs.get_val_string("imap_owner");
    return 1;
  });
}

int qmk_batch::update_status_values(varn_client& client, const std::string& /*job_id*/, const std::string& batch_id,
                                    const std::string& /*batch_name*/, const std::string& user_id, int documents,
                                    int images, int errors, int toconfig) {
  // Refreshes the counters without touching the state or a claim, so it can be used while a batch
  // is being worked on. The user and last_changes are written along with them, which restarts the
  // archive age.
  return CoreGuard("qmk_batch::update_status_values", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("id_usr", user_id);
    rs.add_param("documents", documents);
    rs.add_param("images", images);
    rs.add_param("errors", errors);
    rs.add_param("toconfig", toconfig);
    rs.add_param("now", NowLocalTm());
    rs.add_param_id("id", batch_id);
    return rs.execute_or_throw(
               "UPDATE qmv_batches_status SET id_usr = :id_usr, batch_documents = :documents, batch_images = :images, "
               "batch_errors = :errors, batch_toconfig = :toconfig, last_changes = :now WHERE id_batch = :id") > 0
               ? 1
               : 0;
  });
}

int qmk_batch::remove_batch(varn_client& client, const std::string& batch_id, const std::string& /*user_id*/) {
  return CoreGuard("qmk_batch::remove_batch", [&] {
    // The four deletes belong together: Commit is reached only when each has run, so that no locks
    // or document rows are left for a batch whose own row is gone. The batch's row goes last,
    // after the rows that refer to it.
    DbTransaction transaction(client.db());
    for (const char* sql :
         {"DELETE FROM qmv_doc_status WHERE id_batch = :id", "DELETE FROM qmv_batch_locks WHERE id_batch = :id",
          "DELETE FROM qmv_process_monitor WHERE batch_id = :id",
          "DELETE FROM qmv_batches_status WHERE id_batch = :id"}) {
      qmk_recordset rs(client);
      rs.add_param_id("id", batch_id);
      rs.execute_or_throw(sql);
    }
    transaction.Commit();
    // Success does not depend on how many rows were deleted, so removing a batch that has no rows
    // gives 1 as well.
    return 1;
  });
}

// Runs without CoreGuard, so a database error reaches the caller as an exception. The batch must
// have a job, as its id is read without a check.
void qmk_batch::write_row(varn_client& client, C_Varnex_Batch& batch, long long generation) {
  qmk_recordset rs(client);
  rs.add_param_id("id_batch", batch.GetGuid());
  rs.add_param_id("id_job", batch.GetJob()->GetGuid());
  rs.add_param("batch_name", batch.GetBatchName());
  rs.add_param("status", batch.GetStatus());
  rs.add_param("entity_id", batch.GetBatchEntityID());
  rs.add_param_id("id_usr", client.current_user_id());
  rs.add_param("batch_documents", batch.batch_documents());
  rs.add_param("batch_images", batch.batch_images());
  rs.add_param("batch_errors", batch.batch_errors());
  rs.add_param("batch_toconfig", batch.batch_toconfig());
  auto created = ParseDbTime(batch.GetDate());
  rs.add_param("date_created", created ? *created : NowLocalTm());
  rs.add_param("last_changes", NowLocalTm());
  rs.add_param("tree_generation", generation);
  // The row is found by id_batch and the listed columns are written. Unlike set_status, this also
  // replaces job, name and creation date of a known batch. The parameters above carry the names of
  // these columns, so a new column has to be added in both places.
  rs.execute_or_throw(client.db().dialect().Upsert(
      "qmv_batches_status", {"id_batch"},
      {"id_job", "batch_name", "status", "entity_id", "id_usr", "batch_documents", "batch_images", "batch_errors",
       "batch_toconfig", "date_created", "last_changes", "tree_generation"}));
}

int qmk_batch::get_for_process_batch_list(varn_client& client, qmv_user& /*user*/, std::vector<qmk_batch_entry>& list) {
  list.clear();
  return CoreGuard("qmk_batch::get_for_process_batch_list", [&] {
    qmk_recordset rs(client);
    // These are the same three states from which lock_batch_for_processing accepts a "toprocess"
    // claim; a change to one set has to be made in the other, or batches are listed that can't be
    // claimed.
    rs.add_param("created", "created");
    rs.add_param("reprocess", "reprocess");
    rs.add_param("delayed", "reprocess_delay");
    list = BatchListQuery::Read(client, rs, "b.status IN (:created, :reprocess, :delayed)");
    return 1;
  });
}

int qmk_batch::get_ready_to_export_batch_list(varn_client& client, qmv_user& /*user*/,
                                              std::vector<qmk_batch_entry>& list) {
  list.clear();
  return CoreGuard("qmk_batch::get_ready_to_export_batch_list", [&] {
    qmk_recordset rs(client);
    rs.add_param("ready", "ready_to_export");
    // This condition looks at the state only, and an export claim doesn't change the state.
    // Whether a listed batch is still free is settled by the "toexport" claim.
    list = BatchListQuery::Read(client, rs, "b.status = :ready");
    return 1;
  });
}

int qmk_batch::get_to_archive_batch_list(varn_client& client, const std::string& job_id,
                                         std::vector<qmk_batch_entry>& list) {
  list.clear();
  return CoreGuard("qmk_batch::get_to_archive_batch_list", [&] {
    // A job that hasn't switched archiving on gets an empty list and still 1, since that is no
    // error.
    if (JobParam(client, job_id, "job_flow_deleteoldbatches", "0") != "1") return 1;
    int days = ArchiveDays(JobParam(client, job_id, "job_flow_deleteoldbatchesdays", "60"));
    // Age counts from the last change, not from creation: with 60 days the limit lies 1440 hours
    // back, and only batches changed before it are taken. It is turned into local time because
    // last_changes is written in local time.
    auto cutoff = std::chrono::system_clock::now() - std::chrono::hours(24) * days;
    qmk_recordset rs(client);
    rs.add_param_id("job", job_id);
    rs.add_param("cutoff", ToLocalTm(cutoff));
    std::string condition = "b.id_job = :job AND b.last_changes < :cutoff";
    // The job page's list: "any" state, one state, or two joined by "/".
    const std::string state = JobParam(client, job_id, "job_flow_deleteoldbatchesstate", "exported");
    if (state != "any") {
      std::string names;
      size_t start = 0;
      // Each name becomes its own parameter, so the setting's text never enters the SQL. For
      // "exported/processed" the first pass finds the slash at 8, binds state0 to "exported" and
      // goes on at 9; the second finds none, binds state1 to "processed" and stops, giving
      // ":state0, :state1". Without a slash, substr simply runs to the end of the text.
      for (int n = 0;; ++n) {
        const size_t slash = state.find('/', start);
        rs.add_param("state" + std::to_string(n), state.substr(start, slash - start));
        names += (n ? ", :state" : ":state") + std::to_string(n);
        if (slash == std::string::npos) break;
        start = slash + 1;
      }
      condition += " AND b.status IN (" + names + ")";
    }
    list = BatchListQuery::Read(client, rs, condition);
    return 1;
  });
}

int qmk_batch::lock_batch_for_processing(varn_client& client, const std::string& batch_id, const std::string& kind) {
  return CoreGuard("qmk_batch::lock_batch_for_processing", [&] {
    qmk_recordset rs(client);
    const ProgramRun run = ProgramRun::This(client);
    rs.add_param("server", client.lock_owner());
    rs.add_param("host", run.host);
    rs.add_param("program", run.program);
    rs.add_param("run", run.run_id);
    rs.add_param("now", NowLocalTm());
    rs.add_param_id("id", batch_id);
    // The claim names who took it and the state it came from (process_from gets the row's
    // state before this UPDATE), so that a restarted server can give it back.
    const std::string marks =
        "process_server = :server, process_host = :host, process_program = :program, process_run = :run, "
        "process_from = status, process_started = :now, process_ended = NULL";
    std::string sql;
    // The state is both tested and changed in one UPDATE: the first server moves the batch to
    // in_process, and a second one then matches no row and gets 0.
    if (kind == "toprocess") {
      rs.add_param("in_process", "in_process");
      rs.add_param("created", "created");
      rs.add_param("reprocess", "reprocess");
      rs.add_param("delayed", "reprocess_delay");
      sql = "UPDATE qmv_batches_status SET status = :in_process, " + marks +
            ", last_changes = :now WHERE id_batch = :id AND status IN (:created, :reprocess, :delayed)";
    } else if (kind == "toexport") {
      // The batch keeps its state while exported: a second server sees the claim.
      rs.add_param("ready", "ready_to_export");
      // As the state stays, the empty process_server is what keeps a second server out.
      // last_changes is left alone too, so a claim for export doesn't make the batch look newer.
      sql = "UPDATE qmv_batches_status SET " + marks +
            " WHERE id_batch = :id AND status = :ready AND (process_server IS NULL OR process_server = '')";
    } else {
      throw std::runtime_error("Unknown processing lock '" + kind + "'");
    }
    // 1 means this call took the claim. 0 covers an unknown batch, another state and a claim held
    // elsewhere, without telling them apart.
    return rs.execute_or_throw(sql) == 1 ? 1 : 0;
  });
}

int qmk_batch::release_leftover_claims(varn_client& client) {
  return CoreGuard("qmk_batch::release_leftover_claims", [&] {
    const ProgramRun run = ProgramRun::This(client);
    // Without a host name, leftover claims can't be tied to this machine, so none are touched.
    if (run.host.empty()) return 0;
    int released = 0;
    for (const std::string& left :
         ProgramRun::GoneRuns(client, run, {"qmv_batches_status", "process_host", "process_program", "process_run"})) {
      // Each run gets a fresh recordset, because GiveBack adds parameters of its own. Host and
      // program are matched besides the run, which keeps the claims of other machines and programs
      // out.
      qmk_recordset release(client);
      release.add_param("host", run.host);
      release.add_param("program", run.program);
      release.add_param("run", left);
      released += GiveBack(release, "process_host = :host AND process_program = :program AND process_run = :run");
    }
    // The number of batches given back, not a plain 1 for success; 0 also when there was nothing
    // to release.
    return released;
  });
}

int qmk_batch::release_claim(varn_client& client, const std::string& batch_id) {
  return CoreGuard("qmk_batch::release_claim", [&] {
    qmk_recordset rs(client);
    // The same lock_owner value that the claim wrote into process_server, so a batch claimed by
    // another server is left alone and gives 0.
    rs.add_param("server", client.lock_owner());
    rs.add_param_id("id", batch_id);
    return GiveBack(rs, "id_batch = :id AND process_server = :server") > 0 ? 1 : 0;
  });
}

int qmk_batch::set_processed_status(varn_client& client, const std::string& batch_id, int documents, int images,
                                    int errors, int toconfig) {
  return CoreGuard("qmk_batch::set_processed_status", [&] {
    const int counters[] = {documents, images, errors, toconfig};
    return WriteRunEnd(client, batch_id, "processed", counters);
  });
}

int qmk_batch::set_reprocess_status(varn_client& client, const std::string& batch_id, const std::string& user_id,
                                    int delayed) {
  return CoreGuard("qmk_batch::set_reprocess_status", [&] {
    // The claim ends first, and an unknown batch stops here with 0. Both states can be claimed
    // again with "toprocess"; the counters are left as they were, since no new ones are known.
    if (!WriteRunEnd(client, batch_id, delayed ? "reprocess_delay" : "reprocess", nullptr)) return 0;
    qmk_recordset rs(client);
    rs.add_param_id("id_usr", user_id);
    rs.add_param_id("id", batch_id);
    rs.execute_or_throw("UPDATE qmv_batches_status SET id_usr = :id_usr WHERE id_batch = :id");
    return 1;
  });
}

int qmk_batch::set_exported_status(varn_client& client, const std::string& batch_id, const std::string& state,
                                   int documents, int images, int errors, int toconfig) {
  return CoreGuard("qmk_batch::set_exported_status", [&] {
    // Only the two outcomes of an export are accepted. The check comes before the write, so with
    // another state the row and its claim remain as they were.
    if (state != "exported" && state != "export_error_status")
      throw std::runtime_error("Not an export state '" + state + "'");
    const int counters[] = {documents, images, errors, toconfig};
    return WriteRunEnd(client, batch_id, state, counters);
  });
}

int qmk_batch::check_batch_stage(varn_client& client, C_Varnex_Batch& batch, const std::string& user_id,
                                 int after_processing) {
  return CoreGuard("qmk_batch::check_batch_stage", [&] {
    const BatchStageRule::Facts facts = BatchStageRule::Gather(client, batch);
    const std::string next =
        after_processing ? BatchStageRule::NextState(facts) : BatchStageRule::StateAfterInput(facts);
    if (next.empty()) return 1;  // a new batch without pre-classification waits for processing
    qmk_recordset rs(client);
    rs.add_param("status", next);
    rs.add_param_id("id_usr", user_id);
    rs.add_param("now", NowLocalTm());
    rs.add_param_id("id", batch.GetGuid());
    // The row is written before the batch object, so the object takes the new state only when the
    // table has it; without a row it keeps its old state and the result is 0.
    if (rs.execute_or_throw("UPDATE qmv_batches_status SET status = :status, id_usr = :id_usr, last_changes = :now "
                            "WHERE id_batch = :id") == 0)
      return 0;
    batch.SetStatus(next);
    return 1;
  });
}
