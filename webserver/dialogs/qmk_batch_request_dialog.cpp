/*
 * Leads both buttons and the full bar into Answer, where the first call stops the timer and emits
 * the decision and later calls do nothing.
 */
#include "qmk_batch_request_dialog.h"

#include <webui/WPushButton.h>

qmk_batch_request_dialog::qmk_batch_request_dialog(const Texts& texts, int steps, std::chrono::milliseconds tick)
    : qmk_countdown_dialog(texts, steps, tick) {
  setObjectName("batch_request_dialog");
  first_button->clicked().connect([this] { Answer(true); });
  second_button->clicked().connect([this] { Answer(false); });
}

void qmk_batch_request_dialog::OnTick() {
  if (IsFull()) Answer(true);
}

void qmk_batch_request_dialog::Answer(bool accept) {
  if (done_) return;
  // Set before the signal goes out, so a slot that leads back here cannot answer twice.
  done_ = true;
  StopTimer();
  answered_.emit(accept);
}
