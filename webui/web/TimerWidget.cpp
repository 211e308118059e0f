/*
 * Keeps the server's side of a timer that runs in the browser. Starting, or stopping while active,
 * raises the generation that render() writes out, and a tick is accepted only if it brings the
 * current one back.
 */
#include "TimerWidget.h"

#include "HtmlEscape.h"

namespace webui {

TimerWidget::TimerWidget() : timeout_(eventSignal<WMouseEvent>("timeout", "")) {}

void TimerWidget::setInterval(std::chrono::milliseconds interval) {
  interval_ = interval;
  // Restarting moves the generation from, say, 1 to 2, so a tick still under way with "1" is
  // dropped.
  if (active_) start();
}

void TimerWidget::setSingleShot(bool singleShot) {
  singleShot_ = singleShot;
  if (active_) start();
}

void TimerWidget::start() {
  active_ = true;
  ++generation_;
  repaint();
}

void TimerWidget::stop() {
  if (!active_) return;
  active_ = false;
  ++generation_;
  repaint();
}

void TimerWidget::tick(const EventData& data) {
  const std::string* generation = data.find("_g");
  if (!active_ || !generation || *generation != std::to_string(generation_)) return;
  if (singleShot_) {
    // Cleared before the slots run, so that one of them may call start() again and have it last.
    active_ = false;
    repaint();
  }
  // Nothing of this widget is touched after the slots: one of them may delete the timer.
  timeout_.emit(WMouseEvent::fromEvent(data));
}

void TimerWidget::render(std::string& out) const {
  out += "<div id=\"" + id() + "\" hidden";
  if (active_) {
    out += " data-timer=\"" + std::to_string(interval_.count()) + "\" data-gen=\"" + std::to_string(generation_) +
           "\" data-repeat=\"" + (singleShot_ ? "0" : "1") + "\"";
  }
  out += "></div>";
}

}  // namespace webui
