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
  int number = 0;       // the page's place among the pages queued in the session, from 1
  bool failed = false;  // an attempt to send it failed: the web server did not store it
};

class qlr_scan_session {
 public:
  qlr_scan_session(ClientState& state, std::string clientAddress, std::string cda);
  ~qlr_scan_session();
  qlr_scan_session(const qlr_scan_session&) = delete;
  qlr_scan_session& operator=(const qlr_scan_session&) = delete;

  // Stops the upload thread, waits for the scanner action still running and shuts the scanner
  // down. The page files still queued are deleted (the page closed the session: the operator
  // cancelled), except those the web server failed to store and, when the program ends, all
  // of them: these are kept aside (UnsentPages.h).
  void Close();

  // The queue, under its mutex: the transfer appends (the entry is numbered there), the upload
  // thread reads, marks and drops the head.
  void Append(UploadEntry entry);
  std::optional<UploadEntry> Head() const;
  void DropHead();
  void MarkHeadFailed();
  bool QueueEmpty() const;
  // The queue's files, for a test or the close.
  std::deque<UploadEntry> Queued() const;

  // The last error, reported to the page by get_transfer_status. One set with SetRetryError
  // (a page that is being tried again) goes with ClearRetryError, once that page is stored;
  // any other stays until the next.
  void SetLastError(int code, const std::string& text);
  void SetRetryError(int code, const std::string& text);
  void ClearRetryError();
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
  void KeepUnsent(const std::string& id, const UploadEntry& entry) const;

  mutable std::mutex queue_mutex_;
  std::deque<UploadEntry> queue_;
  int queued_ = 0;  // pages appended so far, for their numbers
  mutable std::mutex error_mutex_;
  int last_error_code_ = 0;
  std::string last_error_text_;
  bool last_error_is_retry_ = false;
  std::thread upload_thread_;
  bool closed_ = false;  // Close runs once, from the registry or the destructor
};
