#pragma once
// One scan session of the local endpoint: made by a proven session_create, it owns its
// scanner object, the queue of page files waiting for upload, the upload thread (when the
// page named the web server's address) and the counters the page reads.

#include "ClientState.h"
#include "TwainApp.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct UploadEntry {
  std::string path;
  int duplex = 0;
};

class qlr_scan_session {
 public:
  qlr_scan_session(ClientState& state, std::string clientAddress, std::string cda);
  ~qlr_scan_session();
  qlr_scan_session(const qlr_scan_session&) = delete;
  qlr_scan_session& operator=(const qlr_scan_session&) = delete;

  // Stops the upload thread, waits for the scanner action still running, shuts the scanner
  // down and deletes the page files still queued.
  void Close();

  // The queue, under its mutex: the transfer appends, the upload thread reads and drops the head.
  void Append(UploadEntry entry);
  std::optional<UploadEntry> Head() const;
  void DropHead();
  bool QueueEmpty() const;
  // The queue's files, for a test or the close.
  std::deque<UploadEntry> Queued() const;

  void SetLastError(int code, const std::string& text);
  int last_error_code() const;
  std::string last_error_text() const;

  const std::chrono::system_clock::time_point created;
  std::string session_id;
  const std::string client_address;
  const std::string cda;
  ClientState& state;
  std::unique_ptr<TwainApp> twain;
  // One scanner action of this session at a time (list, settings or scan).
  std::mutex twain_mutex;
  std::atomic<bool> stop{false};
  std::atomic<bool> closing{false};
  std::atomic<int32_t> total_bytes{0};
  std::atomic<int32_t> total_bytes_sent{0};
  std::atomic<int32_t> total_files{0};
  std::atomic<int32_t> transfered_files{0};

 private:
  mutable std::mutex queue_mutex_;
  std::deque<UploadEntry> queue_;
  mutable std::mutex error_mutex_;
  int last_error_code_ = 0;
  std::string last_error_text_;
  std::thread upload_thread_;
  bool closed_ = false;  // Close runs once, from the registry or the destructor
};
