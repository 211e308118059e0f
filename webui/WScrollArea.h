#pragma once
// A widget shown in a scrolled viewport, as Wt's WScrollArea: one widget inside, a policy
// per scroll bar, scrolled() with the offsets (sent once scrolling rests), the scroll bars'
// values to move the view from the server, and Wt's layout-size awareness for subclasses.

#include "JSignal.h"
#include "WInteractWidget.h"
#include "WScrollEvent.h"

#include <memory>

namespace webui {

enum class ScrollBarPolicy { AsNeeded = 0, AlwaysOff = 1, AlwaysOn = 2 };

class WScrollArea;

// One scroll bar of a scroll area, as Wt's WScrollBar: its value is the scroll offset in
// pixels, as last set here or reported by the browser.
class WScrollBar {
 public:
  WScrollBar(WScrollArea* area, Orientation orientation) : area_(area), orientation_(orientation) {}
  void setValue(int value);
  int value() const { return value_; }
  Orientation orientation() const { return orientation_; }

 private:
  friend class WScrollArea;
  WScrollArea* area_;
  Orientation orientation_;
  int value_ = 0;
};

class WScrollArea : public WInteractWidget {
 public:
  WScrollArea();

  void setWidget(std::unique_ptr<WWidget> widget);
  WWidget* widget() const { return widget_; }
  std::unique_ptr<WWidget> takeWidget();
  void setHorizontalScrollBarPolicy(ScrollBarPolicy policy);
  void setVerticalScrollBarPolicy(ScrollBarPolicy policy);
  void setScrollBarPolicy(ScrollBarPolicy policy);
  ScrollBarPolicy horizontalScrollBarPolicy() const { return horizontalPolicy_; }
  ScrollBarPolicy verticalScrollBarPolicy() const { return verticalPolicy_; }
  // Asking for a bar makes the area follow the browser's scrolling, so value() answers
  // what the user sees.
  WScrollBar* horizontalScrollBar();
  WScrollBar* verticalScrollBar();
  EventSignal<WScrollEvent>& scrolled() { return eventSignal<WScrollEvent>("scroll", "scroll delay:100ms"); }

  void render(std::string& out) const override;

 protected:
  // While on, the browser reports the area's inner size once it is shown and after each
  // change, and layoutSizeChanged() runs with it (pixels).
  void setLayoutSizeAware(bool aware);
  virtual void layoutSizeChanged(int, int) {}
  std::string extraStyle() const override;
  void childReleased(WWidget* child) override;

 private:
  friend class WScrollBar;
  void scrollTo();
  void followScrolling();

  WWidget* widget_ = nullptr;
  ScrollBarPolicy horizontalPolicy_ = ScrollBarPolicy::AsNeeded;
  ScrollBarPolicy verticalPolicy_ = ScrollBarPolicy::AsNeeded;
  WScrollBar horizontal_;
  WScrollBar vertical_;
  bool following_ = false;
  std::unique_ptr<JSignal<int, int>> sized_;
};

}  // namespace webui
