#pragma once
// The thread of one session and its queue of work: everything of that session's
// application runs here, in order. The thread's stack is kept small (512 KiB) so that
// thousands of sessions fit in memory.

#include <functional>
#include <memory>

namespace webui {

class Strand {
 public:
  static constexpr std::size_t kStackSize = 512 * 1024;

  Strand();
  // Joins the thread, or lets it finish on its own when destroyed from the thread itself.
  ~Strand();
  Strand(const Strand&) = delete;
  Strand& operator=(const Strand&) = delete;

  // Queues fn; false once the strand is closed (the work is not run).
  bool post(std::function<void()> fn);
  // No more work is accepted; the thread ends after the work already queued.
  void close();
  bool isCurrent() const;
  // A nested loop on the strand's own thread: runs queued work until done() holds (true)
  // or the strand closes (false). done() is checked before each item.
  bool runUntil(const std::function<bool()>& done);
  // Runs the work queued at this moment without waiting (on the strand's own thread),
  // stopping early when stop() holds.
  void runQueued(const std::function<bool()>& stop);
  // The strand the calling thread runs, or null.
  static Strand* current();

 private:
  struct State;
  static void runItem(const std::function<void()>& work);
  std::shared_ptr<State> state_;
};

}  // namespace webui
