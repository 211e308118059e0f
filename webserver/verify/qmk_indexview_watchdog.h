#pragma once
// The workspace's browser heartbeat and idle watchdog: the page's timer counts heartbeats and
// a thread counts idle ticks of 51 sleep steps; 81 ticks after the last heartbeat the thread
// hands the release over once and then only waits for its stop. The thread touches nothing but
// these counters: the release it hands over posts its work to the session.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace webui {
class WTimer;
}

class qmk_indexview_watchdog {
 public:
  qmk_indexview_watchdog();
  ~qmk_indexview_watchdog();

  // The release rule: true once `idle` ticks ran more than 80 past `beats`.
  static bool Expired(std::uint32_t idle, std::uint32_t beats) { return idle > beats + 80; }

  // Starts the heartbeat timer (one beat per `heartbeat`) and the thread, which runs `body`
  // (the screen's thread function, which runs `Run`).
  void Start(std::chrono::milliseconds heartbeat, const std::string& session_id, std::function<void()> body);
  // The thread's loop until `Stop`: steps of `step` once the screen stands (seconds before),
  // `release` once when the heartbeats stayed away too long.
  void Run(std::chrono::milliseconds step, const std::function<void()>& release);
  // The heartbeat timer's tick, in the session: the idle ticks count from here again.
  void Heartbeat();
  // One sleep step of the thread: every 51st is an idle tick; true once that expired.
  bool CountStep();
  // The screen stands: the thread counts from now on.
  void SetReady() { ready_ = true; }
  bool stopping() const { return stop_ != 0; }
  // Ends the thread (at most a second away) and the heartbeat; nothing when never started.
  void Stop();
  // The session the release is posted to; written before the thread starts.
  const std::string& session_id() const { return session_id_; }

 private:
  std::unique_ptr<webui::WTimer> heartbeat_timer_;
  std::thread thread_;
  std::atomic<int> stop_{0};
  std::atomic<bool> ready_{false};  // the main toolbar stands
  std::atomic<std::uint32_t> idle_ticks_{0};
  std::atomic<std::uint32_t> heartbeats_{0};
  int sleeps_ = 0;  // the thread's own count of steps within the tick
  std::string session_id_;
};
