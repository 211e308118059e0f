#pragma once
// The requester's side of a batch request: waits for the holder's answer in the holder's
// session-table row and shows it; no answer before the bar is full counts as refused.

#include "qmk_countdown_dialog.h"

#include <webui/Signal.h>

#include <functional>
#include <optional>

class qmk_batch_wait_dialog : public qmk_countdown_dialog {
 public:
  struct AnswerTexts {
    std::string sent, accepted, refused;
  };
  // Reads the holder's row: its message, or nullopt when the row could not be read.
  using RowReader = std::function<std::optional<std::string>()>;

  qmk_batch_wait_dialog(const Texts& texts, const AnswerTexts& answers, int steps, std::chrono::milliseconds tick,
                        RowReader read_row);

  // The dialog is done: true after an acceptance or a time-out (the OK button), false when
  // cancelled or closed after a refusal.
  webui::Signal<bool>& closed() { return closed_; }

 private:
  void OnTick() override;
  void ApplyAnswer(const std::string& answer);
  void ShowAccepted();
  void ShowRefused();
  void ShowTimedOut();

  AnswerTexts answers_;
  RowReader read_row_;
  webui::Signal<bool> closed_;
  bool settled_ = false;  // accepted or refused
};
