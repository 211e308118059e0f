#pragma once
// What a processing or output pass prepares for itself: a core client of its own (its
// status texts go to the console and the activity list), the station configuration, the
// translation table, a new database connection and the system user, under which it writes
// its activities.

#include "C_My_vnclient.h"

#include <core/users/qmv_user.h>

#include <functional>
#include <memory>
#include <string>

struct BatchServerContext;
class CBatch_processing;

class PassClient {
 public:
  explicit PassClient(const BatchServerContext& context);
  ~PassClient();

  // The station configuration and the translation table.
  void LoadConfiguration();
  // A new connection and the system user; false when the database cannot be reached.
  bool Connect();
  C_My_vnclient& client() { return *client_; }
  qmv_user& user() { return *user_; }
  // One activity under the system user; false when it could not be written.
  bool Log(const std::string& activity, const std::string& description, int code, const std::string& object_id,
           const std::string& object_type, double seconds);

 private:
  std::unique_ptr<C_My_vnclient> client_;
  std::unique_ptr<qmv_user> user_;
};

// The cancel and progress callbacks of a processing or export run: the run stops once the
// server's stop event is set; progress shows "Steep %d/%d (Item %d/%d): %s" (the text alone
// when the steps are -1) through the pass's client.
void AttachPassCallbacks(CBatch_processing& processing, BatchServerContext& context, C_My_vnclient& client);
// The two callbacks themselves.
std::function<bool()> PassCancelCallback(BatchServerContext& context);
std::function<int(int steps, int step, int items, int item, const std::string& text)> PassProgressCallback(
    C_My_vnclient& client);
// "%s (%d documents, %d images, %d errors, %d to config templates)"
std::string BatchCountersText(const std::string& name, int documents, int images, int errors, int toconfig);
