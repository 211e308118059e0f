#pragma once
// The holder's side of a batch request: asks whether to hand the open batch over to the
// requesting user, and accepts by itself when the bar is full.

#include "qmk_countdown_dialog.h"

#include <webui/Signal.h>

class qmk_batch_request_dialog : public qmk_countdown_dialog {
 public:
  // Texts already translated and filled in.
  qmk_batch_request_dialog(const Texts& texts, int steps, std::chrono::milliseconds tick);

  // true: hand the batch over; false: keep it. Emitted once.
  webui::Signal<bool>& answered() { return answered_; }

 private:
  void OnTick() override;
  void Answer(bool accept);

  webui::Signal<bool> answered_;
  bool done_ = false;
};
