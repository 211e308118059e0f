#pragma once
// The worker thread of the web server: builds the server's arguments, readies the core,
// registers the icon resource and the application entry point, runs the server until the
// stop event, the quit flag or a shutdown signal ends it, and shuts it down in order.

#include "QmvHostState.h"

#include <functional>
#include <string>
#include <vector>

class varn_client;

class QmvServiceWorker {
 public:
  using Sink = std::function<void(const std::string&)>;

  QmvServiceWorker(QmvHostState& state, Sink print);

  // 0 after a normal run (also when the server did not start); 1 when the server refused to
  // start: arguments that do not fit its buffers, or an exception while it ran.
  int ServiceWorkerThread();

  // The "docroot" folder beside the program, else the build tree's one.
  static std::string DocrootFolder(const std::string& program_folder);

 private:
  std::vector<std::string> ServerArguments();
  void ReadCustomDirectory(const std::vector<std::string>& original_arguments);
  void InitCore(varn_client& core);
  void CheckDatabase(varn_client& core);
  void ReleaseLeftCheckOuts(varn_client& core);
  void LinkSessions();
  void Run(webui::WServer& server);
  void ServiceLoop(webui::WServer& server);
  void LogEvent(const std::string& text);

  QmvHostState& state_;
  Sink print_;
};
