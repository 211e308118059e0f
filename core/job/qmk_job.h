#pragma once
// Job parameters by key (table qmv_job_params) and the job's row in qmv_jobs. A job is named
// by its id, "name@id", its name or its folder name; parameters are kept under the id.

#include <string>
#include <vector>

class varn_client;

class qmk_job {
 public:
  // The stored value (nonzero), else the default (0). An empty default takes the one the
  // workspace screens use for that key (default_param).
  static int get_param(varn_client& client, const std::string& job, const std::string& key, std::string& value,
                       const std::string& default_value, int flag = 0);
  static int set_param(varn_client& client, const std::string& job, const std::string& key, const std::string& value);
  static int delete_param(varn_client& client, const std::string& job, const std::string& key);

  // Adds (or renames) the job's row, with the jobs-root folder whose configuration holds the
  // id (kept as it was when none does); nonzero on success.
  static int link_job_to_varnex(varn_client& client, const std::string& job_id, const std::string& name,
                                const std::string& description, const std::string& user_id);
  // Removes the row and the job's parameters.
  static int unlink_job_to_varnex(varn_client& client, const std::string& job_id);

  // The ids of all jobs, by job name (0 when the database fails).
  static int get_jobs_list(varn_client& client, std::vector<std::string>& job_ids);

  // The job's row by its id: its name in `name` (nonzero when there is such a job).
  static int load(varn_client& client, const std::string& job_id, std::string& name);
  // The job id that a key names ("" when no job row matches).
  static std::string resolve_job_id(varn_client& client, const std::string& job);
  // The default of a known job parameter ("" for others).
  static std::string default_param(const std::string& key);
};
