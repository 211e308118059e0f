/*
 * Polls the holder's row once per tick and turns the answer found there into one of three end
 * states: accepted, refused or timed out. Each end state stops the timer, hides the bar and leaves
 * one usable button, and that button decides what closed() emits. Until then the first button is
 * disabled and the second one cancels.
 */
#include "qmk_batch_wait_dialog.h"

#include <common/TextUtils.h>

#include <webui/WPushButton.h>

#include <vector>

qmk_batch_wait_dialog::qmk_batch_wait_dialog(const Texts& texts, const AnswerTexts& answers, int steps,
                                             std::chrono::milliseconds tick, RowReader read_row)
    : qmk_countdown_dialog(texts, steps, tick), answers_(answers), read_row_(std::move(read_row)) {
  setObjectName("batch_wait_dialog");
  first_button->disable();
  first_button->clicked().connect([this] { closed_.emit(true); });
  second_button->clicked().connect([this] { closed_.emit(false); });
}

void qmk_batch_wait_dialog::OnTick() {
  if (auto message = read_row_(); message && !message->empty()) {
    std::vector<std::string> fields;
    // A message such as "qresponse|x|accept" gives three fields, and the third is the answer;
    // other messages in the row are ignored.
    if (SplitString("|", *message, fields) == 3 && fields[0] == "qresponse") ApplyAnswer(fields[2]);
  }
  // An answer read in the last tick wins over the time-out.
  if (IsFull() && !settled_) ShowTimedOut();
}

void qmk_batch_wait_dialog::ApplyAnswer(const std::string& answer) {
  if (answer == "accept") return ShowAccepted();
  if (answer == "reject") return ShowRefused();
  // Not an end state: settled_ stays false, so the countdown goes on and can still time out.
  if (answer == "asking") first_button->setText(answers_.sent);
}

void qmk_batch_wait_dialog::ShowAccepted() {
  settled_ = true;
  first_button->setText(answers_.accepted);
  first_button->enable();
  second_button->hide();
  progress_bar->hide();
  StopTimer();
}

void qmk_batch_wait_dialog::ShowRefused() {
  settled_ = true;
  first_button->setText(answers_.refused);
  first_button->removeStyleClass("btn-success");
  first_button->addStyleClass("btn-danger");
  // The first button now just displays the refusal; the second one is left to close the dialog,
  // which emits false.
  first_button->disable();
  progress_bar->hide();
  second_button->enable();
  StopTimer();
}

void qmk_batch_wait_dialog::ShowTimedOut() {
  first_button->setText(answers_.refused);
  first_button->removeStyleClass("btn-success");
  first_button->addStyleClass("btn-danger");
  // Looks like a refusal, but here the first button is the one that closes, so closed() emits
  // true.
  first_button->enable();
  progress_bar->hide();
  second_button->hide();
  StopTimer();
}
