/*
 * Blocks the stop signals, then lets one thread collect them in short timed waits and pass each to
 * the handler until the destructor sets done_.
 */
#include "StopSignalWatcher.h"

#include <pthread.h>

#include <ctime>

namespace platform {

namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

}  // namespace

void StopSignalWatcher::BlockStopSignals() {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void StopSignalWatcher::UnblockStopSignals() {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

StopSignalWatcher::StopSignalWatcher(Handler handler) : handler_(std::move(handler)) {
  signals_ = StopSignals();
  // Must precede the thread's start: the watcher inherits this mask, and sigtimedwait needs the
  // signals blocked.
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_mask_);
  thread_ = std::thread([this] { Run(); });
}

StopSignalWatcher::~StopSignalWatcher() {
  done_ = true;
  thread_.join();
  // Restored after the join; the mask belongs to the calling thread, so destroy the watcher on the
  // thread that built it.
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void StopSignalWatcher::Run() {
  // The time-out only bounds how long the destructor waits for the thread to notice done_.
  const timespec poll{0, 50'000'000};
  while (!done_) {
    const int signal = sigtimedwait(&signals_, nullptr, &poll);
    if (signal > 0) handler_(signal);
  }
}

}  // namespace platform
