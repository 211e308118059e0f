/*
 * Keeps jobs as rows of qmv_jobs and their settings as one row per job and key in qmv_job_params.
 * The parameter calls first turn whatever names the job into an id, through ParamKey and
 * resolve_job_id, so a job reached by name or by folder shares one set of values. Linking,
 * unlinking and loading take an id and do no such lookup. Nothing is held between calls: each one
 * works through the client it is given.
 */
#include "qmk_job.h"

#include "C_Varnex_Job.h"

#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/DbTransaction.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"
#include "log/CoreLog.h"

#include <map>
#include <stdexcept>

namespace {

// Turns the negative result of a failed statement into an exception, so the steps after it are
// skipped; in unlink_job_to_varnex that includes the commit.
void Execute(qmk_recordset& rs, const std::string& sql) {
  if (rs.do_execute(sql) < 0) throw std::runtime_error(rs.last_error());
}

// The key under which a job's parameters are stored: its id when a row names it.
std::string ParamKey(varn_client& client, const std::string& job) {
  // When no row matches, the given text in canonical form becomes the key. Parameters can thus be
  // stored under an id before the job is linked, and are found again once a row with that id
  // exists.
  std::string id = qmk_job::resolve_job_id(client, job);
  return id.empty() ? varn_canonical_id(job) : id;
}

}  // namespace

// get_param turns to this table when its caller passes an empty default: "input_autoindex_docs"
// then reads as "1" for a job that never stored it, and a key that is not listed reads as "".
std::string qmk_job::default_param(const std::string& key) {
  static const std::map<std::string, std::string> defaults = {
      {"input_view_operator_simple_view", "0"},
      {"input_view_gridonopen", "0"},
      {"input_allows_moveonindexview", "1"},
      {"input_allows_deleteonindexview", "1"},
      {"input_view_viewalldocs_on_open", "0"},
      {"input_view_gobackonlinks", "0"},
      {"input_view_searchs", "0"},
      {"input_autoindex_docs", "1"},
      {"index_allows_validate_error_docs", "0"},
      {"job_flow_approval", "0"},
  };
  auto found = defaults.find(key);
  return found == defaults.end() ? "" : found->second;
}

std::string qmk_job::resolve_job_id(varn_client& client, const std::string& job) {
  // Takes what follows the last "@", or the whole text without one: in "Invoices@42" the "@" is at
  // 8, so the id is "42". Name and folder are compared with the whole text, so a job whose name
  // contains "@" is still found by that name.
  std::string id = job.substr(job.find('@') == std::string::npos ? 0 : job.rfind('@') + 1);
  qmk_recordset rs(client);
  rs.add_param("id", varn_canonical_id(id));
  rs.add_param("name", job);
  rs.add_param("folder", job);
  // A failed query gives "" just as a missing job does; ParamKey then goes on with the canonical
  // text.
  if (!rs.do_select("SELECT id_job FROM qmv_jobs WHERE id_job = :id OR job_name = :name OR job_basedir = :folder") ||
      rs.is_eof())
    return "";
  return rs.get_val_string("id_job");
}

int qmk_job::get_param(varn_client& client, const std::string& job, const std::string& key, std::string& value,
                       const std::string& default_value, int /*flag*/) {
  // A default from the caller wins over the table: for "input_autoindex_docs", "0" stays "0" while
  // "" becomes "1". It is set before the query so that a failed read still leaves a usable value.
  value = default_value.empty() ? default_param(key) : default_value;
  std::string fallback = value;
  int found = CoreGuard("qmk_job::get_param", [&] {
    qmk_recordset rs(client);
    rs.add_param("job", ParamKey(client, job));
    rs.add_param("key", key);
    if (!rs.do_select("SELECT value FROM qmv_job_params WHERE id_job = :job AND property = :key")) return 0;
    // Only a missing row leads to the default. A parameter stored as an empty text is found: the
    // value becomes "" and the result is 1.
    if (rs.is_eof()) return 0;
    value = rs.get_val_string("value");
    return 1;
  });
  if (!found) value = fallback;
  return found;
}

int qmk_job::set_param(varn_client& client, const std::string& job, const std::string& key, const std::string& value) {
  return CoreGuard("qmk_job::set_param", [&] {
    qmk_recordset rs(client);
    rs.add_param("id_job", ParamKey(client, job));
    rs.add_param("property", key);
    rs.add_param("value", value);
    // Job id and property together identify the row, so setting a parameter again replaces its
    // value instead of adding a second row.
    Execute(rs, client.db().dialect().Upsert("qmv_job_params", {"id_job", "property"}, {"value"}));
    return 1;
  });
}

int qmk_job::delete_param(varn_client& client, const std::string& job, const std::string& key) {
  return CoreGuard("qmk_job::delete_param", [&] {
    qmk_recordset rs(client);
    rs.add_param("job", ParamKey(client, job));
    rs.add_param("key", key);
    // Deleting a parameter that was not stored also returns 1; afterwards get_param gives the
    // default again.
    Execute(rs, "DELETE FROM qmv_job_params WHERE id_job = :job AND property = :key");
    return 1;
  });
}

int qmk_job::link_job_to_varnex(varn_client& client, const std::string& job_id, const std::string& name,
                                const std::string& description, const std::string& /*user_id*/) {
  return CoreGuard("qmk_job::link_job_to_varnex", [&] {
    qmk_recordset rs(client);
    rs.add_param("id_job", varn_canonical_id(job_id));
    rs.add_param("job_name", name);
    rs.add_param("job_description", description);
    const std::string folder = C_Varnex_Job::FolderOfJobId(client, job_id);
    // A folder that was not found is bound as NULL, not as "", because COALESCE in the statement
    // below passes over NULL only. Linking again then keeps the stored job_basedir, which "" would
    // overwrite.
    if (folder.empty())
      rs.add_param_null("job_basedir");
    else
      rs.add_param("job_basedir", folder);
    rs.add_param("created", NowLocalTm());
    // The update part leaves out "created", so a job linked again keeps the time of its first
    // link, while name and description are replaced, even by empty texts.
    Execute(rs,
            "INSERT INTO qmv_jobs (id_job, job_name, job_description, job_basedir, created) "
            "VALUES (:id_job, :job_name, :job_description, :job_basedir, :created) ON CONFLICT (id_job) DO UPDATE SET "
            "job_name = excluded.job_name, job_description = excluded.job_description, "
            "job_basedir = COALESCE(excluded.job_basedir, qmv_jobs.job_basedir)");
    return 1;
  });
}

int qmk_job::unlink_job_to_varnex(varn_client& client, const std::string& job_id) {
  return CoreGuard("qmk_job::unlink_job_to_varnex", [&] {
    // Both deletes belong to one transaction, so the parameters and the row go together; a failure
    // in either one leaves before Commit.
    DbTransaction transaction(client.db());
    for (const char* sql :
         {"DELETE FROM qmv_job_params WHERE id_job = :id", "DELETE FROM qmv_jobs WHERE id_job = :id"}) {
      qmk_recordset rs(client);
      rs.add_param("id", varn_canonical_id(job_id));
      Execute(rs, sql);
    }
    transaction.Commit();
    return 1;
  });
}

int qmk_job::load(varn_client& client, const std::string& job_id, std::string& name) {
  name.clear();
  return CoreGuard("qmk_job::load", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("id", job_id);
    if (!rs.do_select("SELECT job_name FROM qmv_jobs WHERE id_job = :id")) throw std::runtime_error(rs.last_error());
    if (rs.is_eof()) return 0;
    name = rs.get_val_string("job_name");
    return 1;
  });
}

int qmk_job::get_jobs_list(varn_client& client, std::vector<std::string>& job_ids) {
  job_ids.clear();
  return CoreGuard("qmk_job::get_jobs_list", [&] {
    qmk_recordset rs(client);
    // A database without jobs gives an empty list and 1; only a failed query is an error.
    if (!rs.do_select("SELECT id_job FROM qmv_jobs ORDER BY job_name")) throw std::runtime_error(rs.last_error());
    for (; !rs.is_eof(); rs.move_next()) job_ids.push_back(rs.get_val_string("id_job"));
    return 1;
  });
}
