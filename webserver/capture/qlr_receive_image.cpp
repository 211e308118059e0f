/*
 * A background thread looks for the next numbered page file of one scanning session and, once it
 * exists, posts a signal for it to the browser session. The page number belongs to that thread
 * alone; the stop flag is what both threads touch, and the mutex guards it.
 */
#include "qlr_receive_image.h"

#include "qlr_scan_sessions.h"

#include <common/FileUtils.h>
#include <core/log/CNFLogAv.h>
#include <webui/WServer.h>

#include <chrono>

namespace {
constexpr const char* kTraceModule = "varn_qmv.exe";
}

// Starting the thread in the initializer list works because thread_ is the last member declared:
// the folder, signal, mutex and flag exist before receive_thread() reads them.
qlr_receive_image::qlr_receive_image(std::string scan_session_id, std::string browser_session_id)
    : folder_(qlr_scan_sessions::SessionFolder(scan_session_id)),
      browser_session_id_(std::move(browser_session_id)),
      thread_([this] { receive_thread(); }) {
  CNFLogAv log(kTraceModule, "qlr_receive_image::qlr_receive_image");
}

qlr_receive_image::~qlr_receive_image() {
  CNFLogAv log(kTraceModule, "qlr_receive_image::~qlr_receive_image");
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // Hand-overs still queued in the session find nothing to call.
  shared_.reset();
}

bool qlr_receive_image::WaitOrStop(int milliseconds) {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stop_; });
}

void qlr_receive_image::receive_thread() {
  CNFLogAv log(kTraceModule, "qlr_receive_image::receive_thread");
  // The posted call holds a weak pointer, so a queued hand-over does not keep the signal alive
  // past the destructor.
  std::weak_ptr<Shared> target = shared_;
  for (int page = 0;;) {
    const std::string title = "recfile_" + std::to_string(page);
    const std::string path = folder_ + title + ".tmp";
    // A page file exists only once complete: the upload renames it into place.
    if (!FileExists(path)) {
      if (WaitOrStop(kPollMilliseconds)) break;
      continue;
    }
    if (webui::WServer* server = webui::WServer::instance())
      server->post(browser_session_id_, [target, title, path] {
        if (auto shared = target.lock()) shared->page_received.emit("IMAGE", title, path, "");
      });
    ++page;
    std::lock_guard lock(mutex_);
    if (stop_) break;
  }
}
