#include "PassLoop.h"

#include <thread>

PassLoop::PassLoop(int initial_counter, std::chrono::milliseconds turn, const platform::ManualResetEvent& stop)
    : counter_(initial_counter), turn_(turn), stop_(stop) {}

void PassLoop::Run(const std::function<void()>& pass, const std::function<void(const std::string&)>& print) {
  // There is no thread message queue to drain here: each turn is the counter and the sleep.
  do {
    if (++counter_ > kTurnsPerPass) {
      pass();
      counter_ = 0;
    } else if (counter_ % kTurnsPerDot == 0) {
      print(".");
    }
    std::this_thread::sleep_for(turn_);
  } while (!stop_.IsSet());
}
