/*
 * Counts the running scanner actions under a mutex, builds the configuration from the settings,
 * the environment and the standard folders, and writes log lines. Enter and Leave must come in
 * pairs, as the count alone decides what is idle.
 */
#include "ClientState.h"

#include <common/FileUtils.h>
#include <common/LogLine.h>
#include <common/PathUtils.h>
#include <common/VarnFolders.h>

#include <cstdlib>
#include <iostream>
#include <string>

void ScannerIdle::Enter() {
  std::lock_guard lock(mutex_);
  ++running_;
}

void ScannerIdle::Leave() {
  std::lock_guard lock(mutex_);
  --running_;
  // Waiters wake even while other actions run; the condition in WaitIdle sends them back to
  // waiting until the count is 0.
  changed_.notify_all();
}

bool ScannerIdle::IsIdle() const {
  std::lock_guard lock(mutex_);
  return running_ == 0;
}

bool ScannerIdle::WaitIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

ClientConfig ClientConfig::Load() {
  ClientConfig config;
  config.peers = ScanPeerSettings::Load();
  if (const char* retry = std::getenv("VARN_UPLOAD_RETRY_MS")) {
    // Text without a leading number gives 0 and leaves the default; "250ms" gives 250.
    long value = std::strtol(retry, nullptr, 10);
    if (value > 0) config.uploadRetryFirst = std::chrono::milliseconds(value);
  }
  config.logPath = GetLogFolder() + "/varn_webclient/varn_webclient.log";
  config.unsentFolder = GetDataFolder() + "/varn_webclient/unsent";
  return config;
}

void ClientState::Log(const std::string& text, bool alsoPrint) const {
  if (alsoPrint) std::cerr << "varn_webclient: " << text << std::endl;
  // The client creates no folder: the log is written only where the folder is there.
  if (FolderExists(GetFolderPart(config.logPath))) AppendLogLine(config.logPath, text);
}
