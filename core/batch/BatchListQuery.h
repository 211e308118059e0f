#pragma once
// Reads batch-list entries: the batch rows that a condition selects, with their job's name,
// the user names of editor and owner and the documents counted by state, oldest status
// change first.

#include "qmk_batch_entry.h"

#include <string>
#include <vector>

class qmk_recordset;
class varn_client;

class BatchListQuery {
 public:
  static constexpr const char* kOldestFirst = "b.last_changes, j.job_name, b.batch_name";
  // `where` is a condition on the batch row `b` whose values are bound in `rs`; `order` the
  // ORDER BY text; `limit` above 0 keeps that many rows.
  static std::vector<qmk_batch_entry> Read(varn_client& client, qmk_recordset& rs, const std::string& where,
                                           const std::string& order = kOldestFirst, int limit = 0);

 private:
  static qmk_batch_entry EntryFromRow(const qmk_recordset& rs);
  static void CountDocuments(varn_client& client, qmk_batch_entry& entry);
};
