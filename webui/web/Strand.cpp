#include "Strand.h"

#include <boost/thread/thread.hpp>

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>

namespace webui {
namespace {

thread_local Strand* tlsCurrent = nullptr;

}  // namespace

// Shared with the thread, so that the thread may outlive the Strand object that made it.
struct Strand::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  bool closed = false;
  Strand* owner = nullptr;
  boost::thread thread;
};

Strand::Strand() : state_(std::make_shared<State>()) {
  state_->owner = this;
  boost::thread::attributes attributes;
  attributes.set_stack_size(kStackSize);
  std::shared_ptr<State> state = state_;
  state_->thread = boost::thread(attributes, [state] {
    {
      std::lock_guard lock(state->mutex);
      tlsCurrent = state->owner;
    }
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock lock(state->mutex);
        state->wake.wait(lock, [&] { return state->closed || !state->queue.empty(); });
        if (state->queue.empty()) break;
        work = std::move(state->queue.front());
        state->queue.pop_front();
      }
      runItem(work);
    }
    tlsCurrent = nullptr;
  });
}

Strand::~Strand() {
  close();
  {
    std::lock_guard lock(state_->mutex);
    state_->owner = nullptr;
  }
  if (state_->thread.get_id() == boost::this_thread::get_id()) {
    tlsCurrent = nullptr;
    state_->thread.detach();
  } else {
    state_->thread.join();
  }
}

bool Strand::post(std::function<void()> fn) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return false;
    state_->queue.push_back(std::move(fn));
  }
  state_->wake.notify_one();
  return true;
}

void Strand::close() {
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
  }
  state_->wake.notify_one();
}

void Strand::runItem(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    std::cerr << "webui: uncaught error on a session strand: " << error.what() << "\n";
  }
}

bool Strand::runUntil(const std::function<bool()>& done) {
  for (;;) {
    if (done()) return true;
    std::function<void()> work;
    {
      std::unique_lock lock(state_->mutex);
      state_->wake.wait(lock, [&] { return state_->closed || !state_->queue.empty() || done(); });
      if (done()) return true;
      if (state_->queue.empty()) return false;
      work = std::move(state_->queue.front());
      state_->queue.pop_front();
    }
    runItem(work);
  }
}

void Strand::runQueued(const std::function<bool()>& stop) {
  std::size_t count = 0;
  {
    std::lock_guard lock(state_->mutex);
    count = state_->queue.size();
  }
  for (std::size_t i = 0; i < count && !stop(); ++i) {
    std::function<void()> work;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->queue.empty()) return;
      work = std::move(state_->queue.front());
      state_->queue.pop_front();
    }
    runItem(work);
  }
}

bool Strand::isCurrent() const { return tlsCurrent == this; }

Strand* Strand::current() { return tlsCurrent; }

}  // namespace webui
