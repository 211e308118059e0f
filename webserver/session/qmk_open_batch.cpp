/*
 * Splits a "job\batch" key into its parts and, when asked to locate it, loads the job to work out
 * where the batch's configuration file belongs. A key that can't be parsed or a job that can't be
 * loaded gives an empty value, so callers test empty() before using the result.
 */
#include "qmk_open_batch.h"

#include <common/PathUtils.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>

#include <utility>

qmk_open_batch::qmk_open_batch(std::string job, std::string batch) : job_(std::move(job)), batch_(std::move(batch)) {}

qmk_open_batch qmk_open_batch::FromKey(const std::string& key) {
  const size_t separator = key.find('\\');
  if (separator == std::string::npos) return {};
  std::string job = key.substr(0, separator);
  std::string batch = key.substr(separator + 1);
  // For "J\B\T" the rest is "B\T", cut here to "B"; without a second backslash find gives npos and
  // the whole rest stays.
  batch = batch.substr(0, batch.find('\\'));
  if (job.empty() || batch.empty()) return {};
  return qmk_open_batch(std::move(job), std::move(batch));
}

qmk_open_batch qmk_open_batch::Locate(const std::string& key, varn_client& client) {
  qmk_open_batch found = FromKey(key);
  if (found.empty()) return {};
  C_Varnex_Job job(client, 0);
  if (!job.Load(found.job_, "", 1, 0)) return {};
  std::string folder = client.CheckPathVars(job.GetBatchesDir(), 0);
  AddPathSeparator(folder);
  found.config_path_ = folder + found.batch_ + "/batch_config.xml";
  return found;
}

std::string qmk_open_batch::key() const { return empty() ? std::string() : job_ + "\\" + batch_; }
