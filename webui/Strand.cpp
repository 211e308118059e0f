/*
 * Runs posted functions one after another, in posting order, on a thread of its own. Posting
 * threads and the worker meet only in the shared State, under its mutex, and a thread-local
 * pointer tells code which strand it runs on. Closing refuses new work but lets what is queued
 * finish.
 */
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
        // Reached with an empty queue only once closed, so work posted before close() still runs.
        if (state->queue.empty()) break;
        // Moved out so that it runs without the lock and may itself post.
        work = std::move(state->queue.front());
        state->queue.pop_front();
      }
      try {
        work();
      } catch (const std::exception& error) {
        std::cerr << "webui: uncaught error on a session strand: " << error.what() << "\n";
      }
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
    // A strand destroyed by its own work cannot join itself; the thread goes on alone, kept going
    // by its share of State.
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

bool Strand::isCurrent() const { return tlsCurrent == this; }

Strand* Strand::current() { return tlsCurrent; }

}  // namespace webui
