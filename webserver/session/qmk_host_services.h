#pragma once
// What the session needs of the program that hosts it: the custom directory of the station
// configuration, the settings from the environment, whether a request comes from this machine,
// and stopping the server. The host fills it once before the server starts; the defaults
// refuse everything local.

#include "qmk_server_settings.h"

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace webui {
class WEnvironment;
}

struct qmk_host_services {
  std::string custom_dir;
  qmk_server_settings settings;
  // A request from this machine that came through no proxy.
  std::function<bool(const webui::WEnvironment&)> is_local_request;
  // Stops the running server without waiting for it (callable from a session's thread).
  std::function<void()> stop_server;
  // Sets the run loop's quit flag.
  std::function<void()> request_quit;

  bool IsLocalRequest(const webui::WEnvironment& environment) const {
    return is_local_request && is_local_request(environment);
  }
  void StopServer() const {
    if (stop_server) stop_server();
  }
  void RequestQuit() const {
    if (request_quit) request_quit();
  }

  // The databases whose first-start check passed in this process: later pages skip it, so
  // an anonymous login page need not touch the database for it.
  bool IsDatabaseReady(const std::string& database) const {
    std::lock_guard lock(ready_mutex_);
    return ready_databases_.count(database) != 0;
  }
  void SetDatabaseReady(const std::string& database) {
    std::lock_guard lock(ready_mutex_);
    ready_databases_.insert(database);
  }

 private:
  mutable std::mutex ready_mutex_;
  std::set<std::string> ready_databases_;
};

// The one instance of the process.
qmk_host_services& qmk_host();
