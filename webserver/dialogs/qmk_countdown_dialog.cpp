/*
 * Builds the dialog's texts, bar and buttons, then starts the timer and shows it. Each timeout
 * runs Tick, which moves the bar and then calls the derived class's OnTick. The buttons have no
 * action here: derived classes connect them, and they also decide when to call StopTimer.
 */
#include "qmk_countdown_dialog.h"

#include <webui/WContainerWidget.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>
#include <webui/WTimer.h>

qmk_countdown_dialog::qmk_countdown_dialog(const Texts& texts, int steps, std::chrono::milliseconds tick)
    : webui::WDialog(texts.caption) {
  setModal(false);
  contents()->addStyleClass("centered");
  // Names and batch keys come from other sessions: shown as plain text, never as markup.
  contents()->addNew<webui::WText>(texts.text, webui::TextFormat::Plain)->setObjectName("countdown_text");
  // The note is optional; as a block element it stands on a line of its own.
  if (!texts.note.empty()) contents()->addNew<webui::WText>(texts.note, webui::TextFormat::Plain)->setInline(false);
  progress_bar = contents()->addNew<webui::WProgressBar>();
  progress_bar->setObjectName("countdown_bar");
  // The range makes the bar the tick counter: with 60 steps and a tick of one second it is full
  // after about a minute.
  progress_bar->setRange(0, steps);
  progress_bar->setWidth(webui::WLength(100, webui::WLength::Unit::Percentage));

  first_button = footer()->addNew<webui::WPushButton>(texts.first_button);
  first_button->setObjectName("countdown_first");
  first_button->setIcon(webui::WLink("qmv/icons_o/24x24/ok.png"));
  first_button->addStyleClass("btn-success");
  second_button = footer()->addNew<webui::WPushButton>(texts.second_button);
  second_button->setObjectName("countdown_second");
  second_button->setIcon(webui::WLink("qmv/icons_o/24x24/delete.png"));

  timer_ = std::make_unique<webui::WTimer>();
  timer_->setInterval(tick);
  timer_->timeout().connect([this](const webui::WMouseEvent&) { Tick(); });
  timer_->start();
  show();
}

// Defined here because destroying the unique_ptr needs the complete WTimer, which the header only
// declares.
qmk_countdown_dialog::~qmk_countdown_dialog() = default;

void qmk_countdown_dialog::StopTimer() { timer_->stop(); }

void qmk_countdown_dialog::Tick() {
  // The bar moves first, so that OnTick already sees IsFull() true on the last step: with 3 steps,
  // in the third tick.
  progress_bar->setValue(progress_bar->value() + 1);
  OnTick();
}
