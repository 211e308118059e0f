#pragma once
// Progress events of the batch servers in qmv_process_monitor, which the dashboard shows under
// each batch in process: the item "done-total;done-total" (operations, then elements), a text,
// the time, the server (host and program) and the job and batch ids.

#include <string>

class varn_client;

class qmk_process_monitor {
 public:
  // "3-10;25-100": 3 of 10 operations, 25 of 100 elements.
  static std::string item_text(int operations_done, int operations, int elements_done, int elements);
  // One event dated now; nonzero when written.
  static int add_event(varn_client& client, const std::string& job_id, const std::string& batch_id,
                       const std::string& item, const std::string& description);
  // Forgets the batch's earlier events (a new run starts).
  static int clear_batch(varn_client& client, const std::string& batch_id);
};
