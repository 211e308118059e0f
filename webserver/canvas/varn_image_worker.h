#pragma once
// Image work (thumbnails, page decoding) off the session threads: a small process-wide pool
// runs each job, and its completion goes back to the page's strand through WServer::post,
// so a request never waits for an image and the result reaches the page by server push.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class varn_image_worker {
 public:
  static varn_image_worker& Instance();

  // Runs `work` on a pool thread; then `done` runs on the session's strand (dropped when
  // the session is gone). With an empty session id `done` runs on the pool thread.
  void Run(const std::string& session_id, std::function<void()> work, std::function<void()> done);
  // Waits until every job queued so far has run its work (tests and benchmarks).
  void Drain();

  ~varn_image_worker();

 private:
  explicit varn_image_worker(int threads);
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  int running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
