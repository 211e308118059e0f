#pragma once
// One session's queue of work and the fiber that runs it: everything of that session's
// application runs here, in order, one item at a time, on whichever worker of its pool is
// free. A strand without work holds neither a thread nor a stack; one waiting in a nested
// loop keeps its fiber's stack (512 KiB, mostly untouched) but no thread.

#include <functional>
#include <memory>

namespace webui {

class StrandPool;

class Strand {
 public:
  static constexpr std::size_t kStackSize = 512 * 1024;

  explicit Strand(StrandPool& pool);
  Strand();  // on the shared pool
  // Waits for the work already queued, or lets it finish on its own when destroyed from
  // the strand's own work.
  ~Strand();
  Strand(const Strand&) = delete;
  Strand& operator=(const Strand&) = delete;

  // Queues fn; false once the strand is closed (the work is not run).
  bool post(std::function<void()> fn);
  // As post, but when the strand is idle and the caller runs no strand, fn runs at once on
  // the calling thread (until it ends or its fiber waits in a nested loop), sparing the
  // hand-over to a worker and back; otherwise it is queued behind the strand's work.
  bool runOrPost(std::function<void()> fn);
  // No more work is accepted; the fiber ends after the work already queued.
  void close();
  bool isCurrent() const;
  // A nested loop in the strand's own work: runs queued work until done() holds (true)
  // or the strand closes (false). done() is checked before each item. While no work is
  // queued the fiber is suspended and its worker runs other strands.
  bool runUntil(const std::function<bool()>& done);
  // Runs the work queued at this moment without waiting (in the strand's own work),
  // stopping early when stop() holds. Work that runOrPost runs on its caller's thread goes
  // on on a worker from here.
  void runQueued(const std::function<bool()>& stop);
  // The strand whose work the caller runs, or null.
  static Strand* current();

 private:
  struct State;
  static void runItem(const std::function<void()>& work);
  std::shared_ptr<State> state_;
};

}  // namespace webui
