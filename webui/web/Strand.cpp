#include "Strand.h"

#include "FiberLocals.h"
#include "FiberStacks.h"
#include "StrandPool.h"

#include <common/SuspendHolds.h>
#include <boost/context/fiber.hpp>

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>

namespace webui {
namespace {

thread_local FiberLocals tlsLocals;

namespace context = boost::context;

}  // namespace

FiberLocals& fiberLocals() { return tlsLocals; }

// Shared with the fiber and the pool's queue, so that queued work may outlive the Strand
// object that made it.
struct Strand::State : std::enable_shared_from_this<State> {
  // Idle: no fiber, nothing queued. Ready: waits for a worker. Running: a worker runs the
  // fiber. Waiting: the fiber is suspended in a nested loop until work comes.
  enum class Run { Idle, Ready, Running, Waiting };

  std::mutex mutex;
  std::condition_variable idle;
  std::deque<std::function<void()>> queue;
  bool closed = false;
  Run run = Run::Idle;
  Strand* owner = nullptr;
  StrandPool* pool = nullptr;
  // Touched only by the worker that runs the strand, one at a time; the hand-over goes
  // through the mutex (run) and the pool's queue.
  context::fiber fiber;
  context::fiber worker;  // inside the fiber: where to switch back to
  // The strand's values while its fiber is switched out. They outlive each fiber, as a
  // thread's own values outlived each work item when every strand had its own thread: the
  // application set up by the construction item is still the current one in later items,
  // also in the code that runs outside an application's runWork (rendering, delivery).
  FiberLocals locals;
  // The turn runs on the thread that gave the work (runOrPost), not on a worker; and the
  // fiber asked to go on on a worker instead (leaveCaller).
  bool callerTurn = false;
  bool toWorker = false;

  // With the mutex held: give the strand to the pool unless a worker has it already.
  void wake() {
    if (run != Run::Idle && run != Run::Waiting) return;
    run = Run::Ready;
    pool->schedule([self = shared_from_this()] { self->turn(); });
  }

  bool takeNext(std::function<void()>& work) {
    std::lock_guard lock(mutex);
    if (queue.empty()) return false;
    work = std::move(queue.front());
    queue.pop_front();
    return true;
  }

  // The outermost loop of a fiber: it ends, releasing its stack, once nothing is queued. A
  // turn on the caller's thread runs only the item the caller gave: work queued meanwhile
  // goes on on a worker (afterTurn), so that no one else's work ever holds the caller's
  // thread (an I/O thread that has other connections to answer).
  void runTopLevel() {
    std::function<void()> work;
    while (takeNext(work)) {
      runItem(work);
      work = nullptr;
      if (callerTurn) return;
    }
  }

  void startFiber() {
    {
      std::lock_guard lock(mutex);
      locals.strand = owner;
    }
    fiber = context::fiber(std::allocator_arg, FiberStacks(kStackSize), [this](context::fiber&& from) {
      worker = std::move(from);
      runTopLevel();
      return std::move(worker);
    });
  }

  // One turn on a worker: switch into the fiber until it suspends or ends.
  void turn(bool onCaller = false) {
    {
      std::lock_guard lock(mutex);
      run = Run::Running;
      callerTurn = onCaller;
      toWorker = false;
    }
    if (!fiber) startFiber();
    fiberLocals() = locals;
    fiber = std::move(fiber).resume();
    locals = fiberLocals();
    fiberLocals() = FiberLocals{};
    afterTurn();
  }

  // Work that came while the fiber ran (or the close a waiting loop must see) gives it
  // another turn; otherwise it rests.
  void afterTurn() {
    std::lock_guard lock(mutex);
    bool suspended = static_cast<bool>(fiber);
    run = suspended ? Run::Waiting : Run::Idle;
    if (!queue.empty() || (suspended && (closed || toWorker))) return wake();
    idle.notify_all();
  }

  // Inside the fiber: hand the worker back until the next turn. What the fiber holds that
  // others wait for (a pooled connection) goes along with it, and is reported.
  void suspend() {
    const int held = SuspendHolds::TakeForSwitch("webui: strand");
    worker = std::move(worker).resume();
    SuspendHolds::RestoreAfterSwitch(held);
  }

  // Inside the fiber: when the turn runs on the thread that gave the work (an I/O thread),
  // the fiber goes on on a worker, and that thread goes back to its own work.
  void leaveCaller() {
    {
      std::lock_guard lock(mutex);
      if (!callerTurn) return;
      toWorker = true;
    }
    suspend();
  }

  // Inside the fiber: true when work is queued, false when the strand closed with none.
  bool awaitWork() {
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (!queue.empty()) return true;
        if (closed) return false;
      }
      suspend();
    }
  }

  // Work queued now always gets a turn, so the strand is finished once it is idle.
  bool finished() const { return run == Run::Idle && queue.empty(); }
};

Strand::Strand(StrandPool& pool) : state_(std::make_shared<State>()) {
  state_->owner = this;
  state_->pool = &pool;
}

Strand::Strand() : Strand(StrandPool::shared()) {}

Strand::~Strand() {
  close();
  std::unique_lock lock(state_->mutex);
  state_->owner = nullptr;
  if (fiberLocals().strand == this) {
    fiberLocals().strand = nullptr;
    return;
  }
  state_->idle.wait(lock, [this] { return state_->finished(); });
}

bool Strand::post(std::function<void()> fn) {
  std::lock_guard lock(state_->mutex);
  if (state_->closed) return false;
  state_->queue.push_back(std::move(fn));
  state_->wake();
  return true;
}

bool Strand::runOrPost(std::function<void()> fn) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closed) return false;
    state_->queue.push_back(std::move(fn));
    // Taken here as a worker would take it: work posted meanwhile queues behind it. A fiber
    // waiting in a nested loop is free as well, and resumes here.
    bool free = state_->run == State::Run::Idle || state_->run == State::Run::Waiting;
    if (!free || current()) {
      state_->wake();
      return true;
    }
    state_->run = State::Run::Ready;
  }
  // The strand may be destroyed by its own work; its state lives until the turn is over.
  std::shared_ptr<State> state = state_;
  state->turn(true);
  return true;
}

void Strand::close() {
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  if (state_->run == State::Run::Waiting) state_->wake();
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
    if (!state_->awaitWork()) return done();
    if (done()) return true;
    std::function<void()> work;
    if (state_->takeNext(work)) runItem(work);
  }
}

void Strand::runQueued(const std::function<bool()>& stop) {
  // Work that keeps running between its queued items (a long handler showing its progress)
  // must not hold an I/O thread: the page's next requests, a Cancel among them, come there.
  state_->leaveCaller();
  std::size_t count = 0;
  {
    std::lock_guard lock(state_->mutex);
    count = state_->queue.size();
  }
  for (std::size_t i = 0; i < count && !stop(); ++i) {
    std::function<void()> work;
    if (!state_->takeNext(work)) return;
    runItem(work);
  }
}

bool Strand::isCurrent() const { return fiberLocals().strand == this; }

Strand* Strand::current() { return fiberLocals().strand; }

}  // namespace webui
