#pragma once
// A stack of widgets of which only the current one is shown, as Wt's WStackedWidget; the
// first widget added becomes the current one. The others are hidden, not removed, so they
// keep their state.

#include "WContainerWidget.h"

namespace webui {

class WStackedWidget : public WContainerWidget {
 public:
  template <class W>
  W* addWidget(std::unique_ptr<W> widget) {
    W* raw = WContainerWidget::addWidget(std::move(widget));
    childAdded(raw);
    return raw;
  }
  template <class W, class... Args>
  W* addNew(Args&&... args) {
    return addWidget(std::make_unique<W>(std::forward<Args>(args)...));
  }
  template <class W>
  W* insertWidget(int index, std::unique_ptr<W> widget) {
    W* raw = WContainerWidget::insertWidget(index, std::move(widget));
    childAdded(raw);
    return raw;
  }

  void setCurrentIndex(int index);
  int currentIndex() const { return indexOf(current_); }
  void setCurrentWidget(WWidget* widget);
  WWidget* currentWidget() const { return current_; }

 protected:
  void childReleased(WWidget* child) override;

 private:
  void childAdded(WWidget* child);
  void showCurrent();

  WWidget* current_ = nullptr;
};

}  // namespace webui
