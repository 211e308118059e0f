#pragma once
// A non-modal dialog of the batch requests between sessions: a question or notice, a bar
// that a timer moves one step per tick, and two buttons (a green one and one to close).

#include <webui/WProgressBar.h>

#include <webui/WDialog.h>

#include <chrono>
#include <memory>
#include <string>

namespace webui {
class WPushButton;
class WTimer;
}  // namespace webui

class qmk_countdown_dialog : public webui::WDialog {
 public:
  struct Texts {
    std::string caption, text, note, first_button, second_button;
  };
  ~qmk_countdown_dialog() override;

 protected:
  // `steps` ticks of `tick` each fill the bar; the timer starts at once.
  qmk_countdown_dialog(const Texts& texts, int steps, std::chrono::milliseconds tick);

  // Runs after the bar moved one step.
  virtual void OnTick() = 0;
  bool IsFull() const { return progress_bar->value() >= progress_bar->maximum(); }
  void StopTimer();

  webui::WProgressBar* progress_bar = nullptr;
  webui::WPushButton* first_button = nullptr;
  webui::WPushButton* second_button = nullptr;

 private:
  void Tick();

  std::unique_ptr<webui::WTimer> timer_;
};
