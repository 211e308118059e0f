/*
 * Keeps one child visible and hides the others, choosing a new current child when the stack gets
 * its first one or loses the current one.
 */
#include "WStackedWidget.h"

namespace webui {

void WStackedWidget::childAdded(WWidget* child) {
  if (!current_) current_ = child;
  showCurrent();
}

void WStackedWidget::setCurrentIndex(int index) {
  WWidget* chosen = widget(index);
  // An index without a widget leaves the current one in place.
  if (!chosen) return;
  current_ = chosen;
  showCurrent();
}

void WStackedWidget::setCurrentWidget(WWidget* widget) { setCurrentIndex(indexOf(widget)); }

void WStackedWidget::childReleased(WWidget* child) {
  WContainerWidget::childReleased(child);
  if (child != current_) return;
  // The first widget left takes the place of a removed current one.
  current_ = count() > 0 ? widget(0) : nullptr;
  showCurrent();
}

void WStackedWidget::showCurrent() {
  for (int i = 0; i < count(); ++i) widget(i)->setHidden(widget(i) != current_);
}

}  // namespace webui
