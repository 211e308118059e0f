/*
 * Holds one child widget in a div whose overflow style follows the scroll bar policies. The two
 * bars store positions: setting one sends both to the page, and scroll events from the page write
 * them back once a bar has been asked for.
 */
#include "WScrollArea.h"

#include "WApplication.h"

namespace webui {
namespace {

const char* overflowOf(ScrollBarPolicy policy) {
  switch (policy) {
    case ScrollBarPolicy::AlwaysOff:
      return "hidden";
    case ScrollBarPolicy::AlwaysOn:
      return "scroll";
    default:
      return "auto";
  }
}

}  // namespace

void WScrollBar::setValue(int value) {
  // The value is stored as given, without a range check, and must be set before scrollTo reads it.
  value_ = value;
  area_->scrollTo();
}

WScrollArea::WScrollArea() : horizontal_(this, Orientation::Horizontal), vertical_(this, Orientation::Vertical) {}

WScrollBar* WScrollArea::horizontalScrollBar() {
  followScrolling();
  return &horizontal_;
}

WScrollBar* WScrollArea::verticalScrollBar() {
  followScrolling();
  return &vertical_;
}

void WScrollArea::followScrolling() {
  // Listening starts when a bar is first requested, and this flag prevents a second handler.
  if (following_) return;
  following_ = true;
  scrolled().connect([this](const WScrollEvent& event) {
    // Writes the field directly, because setValue would send the scroll back to the page.
    horizontal_.value_ = event.scrollX();
    vertical_.value_ = event.scrollY();
  });
}

void WScrollArea::setWidget(std::unique_ptr<WWidget> widget) {
  // The old child is let go first, so the pointer set next belongs to the new one.
  if (widget_) release(widget_);
  widget_ = adopt(std::move(widget));
  repaint();
}

std::unique_ptr<WWidget> WScrollArea::takeWidget() {
  if (!widget_) return nullptr;
  return release(widget_);
}

void WScrollArea::childReleased(WWidget* child) {
  // Clears the pointer when the child leaves, so render does not use a widget the area no longer
  // owns.
  if (child == widget_) widget_ = nullptr;
}

void WScrollArea::setHorizontalScrollBarPolicy(ScrollBarPolicy policy) {
  horizontalPolicy_ = policy;
  repaint();
}

void WScrollArea::setVerticalScrollBarPolicy(ScrollBarPolicy policy) {
  verticalPolicy_ = policy;
  repaint();
}

void WScrollArea::setScrollBarPolicy(ScrollBarPolicy policy) {
  horizontalPolicy_ = policy;
  verticalPolicy_ = policy;
  repaint();
}

void WScrollArea::setLayoutSizeAware(bool aware) {
  // The signal object doubles as the on/off flag, so repeating the current setting does nothing
  // and connects no second handler.
  if (aware == (sized_ != nullptr)) return;
  if (!aware) {
    sized_.reset();
    setAttributeValue("data-sizeaware", "");
    return;
  }
  sized_ = std::make_unique<JSignal<int, int>>(this, "size");
  // Connected before the attribute below is set, so the handler is in place for the first size.
  sized_->connect([this](int width, int height) { layoutSizeChanged(width, height); });
  setAttributeValue("data-sizeaware", "1");
}

// Runs after the batch's elements are in the page, so a new widget is scrolled too.
void WScrollArea::scrollTo() {
  if (app()) app()->callJavaScriptFunction("webui.scrollTo", {id(), horizontal_.value_, vertical_.value_});
}

std::string WScrollArea::extraStyle() const {
  // AlwaysOff across and AlwaysOn down give "overflow-x:hidden;overflow-y:scroll;".
  return std::string("overflow-x:") + overflowOf(horizontalPolicy_) + ";overflow-y:" + overflowOf(verticalPolicy_) +
         ";";
}

void WScrollArea::render(std::string& out) const {
  openTag(out, "div");
  if (widget_) widget_->render(out);
  out += "</div>";
}

}  // namespace webui
