/*
 * Forwards each timer operation to a TimerWidget placed under the application's timer root. The
 * root holds that widget, so this object keeps a plain pointer and asks the root to remove it at
 * the end.
 */
#include "WTimer.h"

#include "WApplication.h"
#include "WContainerWidget.h"
#include "WException.h"
#include "web/TimerWidget.h"

namespace webui {
namespace {

TimerWidget* addTimerWidget() {
  WApplication* app = WApplication::instance();
  // Without an application there is no root to hold the widget, so construction fails here.
  if (!app) throw WException("WTimer: no application on this thread");
  return app->timerRoot()->addNew<TimerWidget>();
}

}  // namespace

WTimer::WTimer() : widget_(addTimerWidget()) {}

// The widget's removal is deferred while a slot runs, so a timer may delete itself from its timeout.
WTimer::~WTimer() {
  // A widget without a container parent is left alone.
  if (auto* root = dynamic_cast<WContainerWidget*>(widget_->parent())) root->removeWidget(widget_);
}

void WTimer::setInterval(std::chrono::milliseconds interval) { widget_->setInterval(interval); }
std::chrono::milliseconds WTimer::interval() const { return widget_->interval(); }
void WTimer::setSingleShot(bool singleShot) { widget_->setSingleShot(singleShot); }
bool WTimer::isSingleShot() const { return widget_->isSingleShot(); }
void WTimer::start() { widget_->start(); }
void WTimer::stop() { widget_->stop(); }
bool WTimer::isActive() const { return widget_->isActive(); }
EventSignal<WMouseEvent>& WTimer::timeout() { return widget_->timeout(); }

}  // namespace webui
