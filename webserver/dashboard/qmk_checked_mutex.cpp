/*
 * Stores the owner after locking and clears it before unlocking, so held_here stays true to the
 * lock.
 */
#include "qmk_checked_mutex.h"

#include <cassert>

void qmk_checked_mutex::lock() {
  assert(!held_here() && "a dashboard lock taken twice on one path");
  mutex_.lock();
  owner_.store(std::this_thread::get_id());
}

void qmk_checked_mutex::unlock() {
  owner_.store(std::thread::id{});
  mutex_.unlock();
}
