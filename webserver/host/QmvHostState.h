#pragma once
// The process-wide start-up state of the web server: what the command line decided, the
// stop event and quit flag of the run loop, and the running server that other threads may use.

#include "QmvDefaults.h"

#include <platform/ManualResetEvent.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace webui {
class WServer;
}

struct QmvHostState {
  std::string service_name{qmv_defaults::kServiceName};
  bool run_as_service = true;
  int http_port = qmv_defaults::kDefaultHttpPort;
  bool child = false;    // started as a dedicated session process ("--parent-port=")
  int parent_port = -1;  // recorded only: no per-session processes are started
  std::string custom_dir;
  std::vector<std::string> arguments;  // argv, the program path first
  std::string program_folder;          // with a trailing separator
  int https_port = -1;                 // negative: no HTTPS
  std::atomic<bool> quit{false};       // ends the service loop
  platform::ManualResetEvent stop_event;

  // Runs `use` with the running server under the lock that also guards clearing it;
  // false when no server runs.
  bool WithRunningServer(const std::function<void(webui::WServer&)>& use);
  void SetRunningServer(webui::WServer* server);

 private:
  std::mutex server_mutex_;
  webui::WServer* running_server_ = nullptr;
};

// The one instance of the process.
QmvHostState& HostState();

// Debug strings go to standard error.
void OutputDebugString(const std::string& text);
