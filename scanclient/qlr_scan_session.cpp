/*
 * Holds one scan session together from its first page to its end. The scan appends page files to a
 * queue, the upload thread works on the head, and Close ends both before it settles what remains.
 * The queue and the last error have a mutex each, so a status request can read the error without
 * touching the queue. The upload thread uses this object, so Close has to join it before the
 * members go, which is why the destructor calls Close.
 */
#include "qlr_scan_session.h"

#include "PageUploader.h"
#include "UnsentPages.h"

#include <common/FileUtils.h>
#include <common/GuidString.h>

qlr_scan_session::qlr_scan_session(ClientState& clientState, std::string clientAddress, std::string address)
    : created(std::chrono::system_clock::now()),
      session_id(NewGuidString()),
      client_address(std::move(clientAddress)),
      cda(std::move(address)),
      state(clientState),
      twain(std::make_unique<TwainApp>(*clientState.dialog, clientState.exitFlag, closing)) {
  if (!cda.empty()) upload_thread_ = std::thread([this] { upload_queue_thread(*this); });
}

qlr_scan_session::~qlr_scan_session() { Close(); }

void qlr_scan_session::Close() {
  if (closed_) return;
  closed_ = true;
  // The flags come before the two waits below, since the threads waited for look at them to end.
  closing = true;
  stop = true;
  if (upload_thread_.joinable()) upload_thread_.join();
  // The scan of this session sees the closing flag and ends; wait for it.
  while (!state.idle.WaitIdle(std::chrono::milliseconds(100))) {
  }
  // Copied before it is cleared: the names of the pages kept aside begin with it.
  const std::string id = session_id;
  session_id.clear();
  if (twain) {
    twain->CloseSource();
    twain->CloseDSM();
    twain->Shutdown();
    twain.reset();
  }
  std::lock_guard lock(queue_mutex_);
  // With page 3 failed and page 4 untried, a close by the page keeps 3 and deletes 4; at program
  // end both are kept.
  const bool programEnds = state.exitFlag;
  for (const UploadEntry& entry : queue_) {
    if (programEnds || entry.failed)
      KeepUnsent(id, entry);
    else
      RemoveFile(entry.path);
  }
  queue_.clear();
}

void qlr_scan_session::KeepUnsent(const std::string& id, const UploadEntry& entry) const {
  const std::string kept = KeepPageAside(state.config.unsentFolder, id, entry.number, entry.path);
  state.Log(
      "page " + std::to_string(entry.number) + " of session " + id + " not stored by the web server; kept in " + kept,
      true);
}

void qlr_scan_session::Append(UploadEntry entry) {
  std::lock_guard lock(queue_mutex_);
  // Numbered under the queue's lock, so numbers follow the queue order. Drops do not lower the
  // count: after three pages and two drops the next is 4.
  entry.number = ++queued_;
  queue_.push_back(std::move(entry));
}

// Gives a copy, so the caller can send without the lock. The entry stays queued until DropHead,
// and ScanNow's wait for an empty queue therefore covers the page being sent.
std::optional<UploadEntry> qlr_scan_session::Head() const {
  std::lock_guard lock(queue_mutex_);
  if (queue_.empty()) return std::nullopt;
  return queue_.front();
}

void qlr_scan_session::DropHead() {
  std::lock_guard lock(queue_mutex_);
  if (!queue_.empty()) queue_.pop_front();
}

// Appends go to the back, so the front is still the page that the upload thread got from Head.
void qlr_scan_session::MarkHeadFailed() {
  std::lock_guard lock(queue_mutex_);
  if (!queue_.empty()) queue_.front().failed = true;
}

bool qlr_scan_session::QueueEmpty() const {
  std::lock_guard lock(queue_mutex_);
  return queue_.empty();
}

std::deque<UploadEntry> qlr_scan_session::Queued() const {
  std::lock_guard lock(queue_mutex_);
  return queue_;
}

void qlr_scan_session::SetLastError(int code, const std::string& text) {
  std::lock_guard lock(error_mutex_);
  last_error_code_ = code;
  last_error_text_ = text;
  last_error_is_retry_ = false;
}

void qlr_scan_session::SetRetryError(int code, const std::string& text) {
  std::lock_guard lock(error_mutex_);
  last_error_code_ = code;
  last_error_text_ = text;
  last_error_is_retry_ = true;
}

void qlr_scan_session::ClearRetryError() {
  std::lock_guard lock(error_mutex_);
  if (!last_error_is_retry_) return;
  last_error_code_ = 0;
  last_error_text_.clear();
  last_error_is_retry_ = false;
}

int qlr_scan_session::last_error_code() const {
  std::lock_guard lock(error_mutex_);
  return last_error_code_;
}

std::string qlr_scan_session::last_error_text() const {
  std::lock_guard lock(error_mutex_);
  return last_error_text_;
}
