#pragma once
// The one thread that expires sessions: it sleeps until the nearest deadline (at most a
// second), takes the expired sessions from the registry and hands each to expire, which
// queues the teardown on the session's own strand. It never touches widgets.

#include "SessionRegistry.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace webui {

class Reaper {
 public:
  Reaper(SessionRegistry& registry, std::function<void(const std::shared_ptr<Session>&)> expire);
  ~Reaper();
  // Wakes the thread after a deadline moved earlier.
  void wake();
  void stop();

 private:
  void run();

  SessionRegistry& registry_;
  std::function<void(const std::shared_ptr<Session>&)> expire_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace webui
