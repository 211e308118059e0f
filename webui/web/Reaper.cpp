/*
 * Waits under mutex_ and expires sessions with it released, until stop() sets stopping_ and joins
 * the thread.
 */
#include "Reaper.h"

#include <algorithm>

namespace webui {

Reaper::Reaper(SessionRegistry& registry, std::function<void(const std::shared_ptr<Session>&)> expire)
    : registry_(registry), expire_(std::move(expire)), thread_([this] { run(); }) {}

Reaper::~Reaper() { stop(); }

void Reaper::wake() { wake_.notify_one(); }

void Reaper::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void Reaper::run() {
  using Clock = SessionRegistry::Clock;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    Clock::time_point now = Clock::now();
    Clock::time_point until = now + std::chrono::seconds(1);
    // A deadline already past gives until = now, so the wait ends at once; one 5 s away is cut to
    // 1 s and looked up again.
    if (auto next = registry_.nextDeadline()) until = std::max(now, std::min(until, *next));
    wake_.wait_until(lock, until, [this] { return stopping_; });
    if (stopping_) break;
    // Released so that stop() can set stopping_ while expire_ runs; its join still waits for this
    // batch.
    lock.unlock();
    for (const auto& session : registry_.takeExpired(Clock::now())) expire_(session);
    lock.lock();
  }
}

}  // namespace webui
