/*
 * One queue under one mutex feeds the pool threads, which take jobs from the front, so jobs start
 * in queue order but may finish in any order. Run wraps work and completion into one job, so Drain
 * covers both, though a completion posted to a session may still be waiting there. The destructor
 * lets queued jobs run before it joins the threads.
 */
#include "varn_image_worker.h"

#include <webui/WServer.h>

#include <algorithm>

varn_image_worker& varn_image_worker::Instance() {
  // hardware_concurrency may return 0 when the count is unknown; the clamp then still gives one
  // thread.
  static varn_image_worker worker(static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
  return worker;
}

varn_image_worker::varn_image_worker(int threads) {
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
}

varn_image_worker::~varn_image_worker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void varn_image_worker::Run(const std::string& session_id, std::function<void()> work, std::function<void()> done) {
  auto job = [session_id, work = std::move(work), done = std::move(done)] {
    work();
    if (!done) return;
    if (session_id.empty()) {
      done();
      return;
    }
    if (webui::WServer* server = webui::WServer::instance()) server->post(session_id, done);
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void varn_image_worker::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

void varn_image_worker::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // An empty queue here means stopping_ is set; while jobs remain, the thread goes on taking
    // them.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    ++running_;
    lock.unlock();
    try {
      job();
    } catch (...) {
      // A failed image job leaves its widget as it was.
    }
    lock.lock();
    --running_;
    if (jobs_.empty() && running_ == 0) idle_.notify_all();
  }
}
