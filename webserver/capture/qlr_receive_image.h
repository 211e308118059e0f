#pragma once
// The page receiver of one open scanning session: its thread watches the session's spool
// folder and hands each complete page to the browser session, strictly in page order
// (recfile_0.tmp, recfile_1.tmp, …), through WServer::post; the page signal then carries
// "IMAGE", the file's title ("recfile_" + N), its full path and an empty text, inside the
// session. A page that never arrives holds back every later one. A hand-over that finds the
// receiver gone does nothing. Destroying the receiver stops the thread and waits for it.

#include <webui/Signal.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class qlr_receive_image {
 public:
  using PageSignal = webui::Signal<std::string, std::string, std::string, std::string>;

  // `scan_session_id` names the spool folder; `browser_session_id` is the page's session.
  qlr_receive_image(std::string scan_session_id, std::string browser_session_id);
  ~qlr_receive_image();
  qlr_receive_image(const qlr_receive_image&) = delete;
  qlr_receive_image& operator=(const qlr_receive_image&) = delete;

  PageSignal& page_received() { return shared_->page_received; }

  static constexpr int kPollMilliseconds = 100;

 private:
  struct Shared {
    PageSignal page_received;
  };
  void receive_thread();
  // Waits up to the time unless the stop flag is set; true when it is.
  bool WaitOrStop(int milliseconds);

  const std::string folder_;
  const std::string browser_session_id_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};
