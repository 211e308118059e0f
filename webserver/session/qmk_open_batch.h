#pragma once
// The batch a session works on: its job key and batch key, written "job\batch" wherever the
// session shows, stores or compares it, and the path of its "batch_config.xml".

#include <string>

class varn_client;

class qmk_open_batch {
 public:
  qmk_open_batch() = default;
  qmk_open_batch(std::string job, std::string batch);

  // From "job\batch"; a third part (an action link's document type) is left out. Empty
  // when the job or the batch part is missing.
  static qmk_open_batch FromKey(const std::string& key);
  // The batch of `key` with the path of its configuration file under its job's batches
  // folder; empty when the key has no batch part or its job cannot be loaded.
  static qmk_open_batch Locate(const std::string& key, varn_client& client);

  const std::string& job() const { return job_; }
  const std::string& batch() const { return batch_; }
  // Empty unless the value was located.
  const std::string& config_path() const { return config_path_; }
  bool empty() const { return job_.empty() || batch_.empty(); }
  // "job\batch"; empty for an empty value.
  std::string key() const;

 private:
  std::string job_;
  std::string batch_;
  std::string config_path_;
};
