/*
 * Splits the key at its first backslash, loads the job to learn its batches folder, and joins
 * folder, batch name and file name.
 */
#include "qmk_batch_config_path.h"

#include "qmk_app.h"

#include <common/PathUtils.h>
#include <core/job/C_Varnex_Job.h>

std::string qmk_batch_config_path(const std::string& key, qmk_app& app) {
  const size_t separator = key.find('\\');
  if (separator == std::string::npos) return {};
  const std::string job_name = key.substr(0, separator);
  std::string batch_name = key.substr(separator + 1);
  // Drops anything after a second backslash: "J\B\D" gives batch "B". Without one, the whole rest
  // stays.
  batch_name = batch_name.substr(0, batch_name.find('\\'));
  if (job_name.empty() || batch_name.empty()) return {};
  C_Varnex_Job job(app.client(), 0);
  if (!job.Load(job_name, "", 1, 0)) return {};
  std::string folder = app.CheckPathVars(job.GetBatchesDir(), 0);
  AddPathSeparator(folder);
  return folder + batch_name + "/batch_config.xml";
}
