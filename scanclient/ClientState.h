#pragma once
// What every part of the client shares: the exit flag (the tray's Exit, or SIGTERM/SIGINT
// headless) and the scanner idle state (no scan or settings dialog running), plus the
// settings read once at start and the request log.

#include <common/ScanPeerSettings.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

class ScannerDialog;

// Idle while no scanner action runs; actions may overlap (one per session), so it counts them.
class ScannerIdle {
 public:
  void Enter();
  void Leave();
  bool IsIdle() const;
  // True when idle within the time.
  bool WaitIdle(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int running_ = 0;
};

// Holds the idle state cleared for one action.
class ScannerBusy {
 public:
  explicit ScannerBusy(ScannerIdle& idle) : idle_(idle) { idle_.Enter(); }
  ~ScannerBusy() { idle_.Leave(); }
  ScannerBusy(const ScannerBusy&) = delete;
  ScannerBusy& operator=(const ScannerBusy&) = delete;

 private:
  ScannerIdle& idle_;
};

struct ClientConfig {
  ScanPeerSettings peers = ScanPeerSettings::BuiltIn();
  // A page that cannot be sent waits this long before the next try, doubling up to the most.
  std::chrono::milliseconds uploadRetryFirst{1000};
  std::chrono::milliseconds uploadRetryMost{30000};
  std::string logPath;  // the request log; written only when its folder exists
  // Where the pages go that the web server did not store and that are no longer sent.
  std::string unsentFolder;

  // The settings file's peer texts, VARN_UPLOAD_RETRY_MS, the log and the data folder.
  static ClientConfig Load();
};

struct ClientState {
  ClientConfig config;
  std::atomic<bool> exitFlag{false};
  ScannerIdle idle;
  ScannerDialog* dialog = nullptr;  // the desktop's settings dialog, or the headless one

  // A line in the request log (where its folder exists); with alsoPrint on the standard
  // error stream as well, for what the operator must learn of without the log.
  void Log(const std::string& text, bool alsoPrint = false) const;
};
