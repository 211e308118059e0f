/*
 * Shares the running server between threads through one mutex. The lock is held during the whole
 * callback, so the pointer cannot be cleared meanwhile; the callback must not call either method
 * again, as the mutex is not recursive.
 */
#include "QmvHostState.h"

#include <iostream>

bool QmvHostState::WithRunningServer(const std::function<void(webui::WServer&)>& use) {
  std::lock_guard lock(server_mutex_);
  if (!running_server_) return false;
  use(*running_server_);
  return true;
}

void QmvHostState::SetRunningServer(webui::WServer* server) {
  std::lock_guard lock(server_mutex_);
  running_server_ = server;
}

QmvHostState& HostState() {
  static QmvHostState state;
  return state;
}

void OutputDebugString(const std::string& text) { std::cerr << text << std::endl; }
