#pragma once
// One batch of a batch list, as the servers' passes and the dashboard's lists read it: the
// batch row of qmv_batches_status with its job's name, the names of its last editor and
// owner, and its documents counted by state.

#include <ctime>
#include <map>
#include <string>

class qmk_batch_entry {
 public:
  std::string job_id, job_name;
  std::string batch_id, batch_name;
  std::string status;
  // The batch's entity; passed back unchanged when a server parks the batch.
  std::string entity;
  std::string last_editor, owner;  // user names ("" when unknown)
  int documents = 0, images = 0, errors = 0, toconfig = 0;
  // The time of the last status change: a processing delay is measured from it.
  std::tm time_stamp{};
  std::tm date_created{};
  std::map<std::string, int> documents_by_state;

  // "job name@job id", the form in which a batch's job is loaded.
  std::string JobKey() const;
  // Documents in that state (0 when none).
  int DocumentsIn(const std::string& state) const;
  // The further text of a parked batch: its entity.
  const std::string& FurtherText() const { return entity; }
};
