#pragma once
// The batch server's worker thread: starts the status pages' web server, readies the core
// client and the database, runs the pass loop until the stop event, and shuts down in order.

#include <chrono>
#include <string>
#include <vector>

struct BatchServerContext;

namespace webui {
class WServer;
}

class BatchServerWorker {
 public:
  static constexpr const char* kConfigFileName = "Varn_types_server.xml";
  static constexpr const char* kDatabaseError = "Error connecting to database, please check qmv configuration";
  // The pause before a database that could not be reached is tried again.
  static constexpr std::chrono::milliseconds kDatabaseRetry{5000};

  explicit BatchServerWorker(BatchServerContext& context) : context_(context) {}

  // 0 after a stop; 1 when the web server, the database or an exception ended the run.
  int ServiceWorkerThread();

  // The six arguments of the status pages' server, the program first.
  std::vector<std::string> ServerArguments() const;

 private:
  int Serve(webui::WServer& server);
  bool ReadyCore();
  void ReleaseLeftovers();
  void RunLoop();

  BatchServerContext& context_;
};
