/*
 * Manages child widgets and an optional layout, and writes both as one HTML element. Children are
 * owned through the base class, while the layout only points at them, so it has to let go of a
 * child or be destroyed before the child goes. Without a layout, render writes the children in
 * order; with one, the layout writes them.
 */
#include "WContainerWidget.h"

#include "WLayout.h"

namespace webui {

WContainerWidget::WContainerWidget() = default;

WContainerWidget::~WContainerWidget() {
  // The layout points at children; it goes first.
  layout_.reset();
}

void WContainerWidget::addChildWidget(std::unique_ptr<WWidget> widget, std::size_t index) {
  // Worked out before adopt, which changes the number of children.
  bool atEnd = index >= children().size();
  WWidget* child = adopt(std::move(widget), index);
  if (!child) return;
  // Only a plain append can be handled as a single new child; an insertion, or markup made by a
  // layout, needs the whole element again.
  if (atEnd && !layout_)
    childAppended(child);
  else
    repaint();
}

std::unique_ptr<WWidget> WContainerWidget::removeWidget(WWidget* widget) { return release(widget); }

void WContainerWidget::childReleased(WWidget* child) {
  if (layout_) layout_->removeItem(child);
}

void WContainerWidget::clear() {
  // The layout goes before the children it points at, and the container is left without one.
  if (layout_) layout_.reset();
  destroyChildren();
  repaint();
}

WWidget* WContainerWidget::widget(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return children()[static_cast<std::size_t>(index)].get();
}

int WContainerWidget::indexOf(const WWidget* widget) const {
  for (int i = 0; i < count(); ++i)
    if (children()[static_cast<std::size_t>(i)].get() == widget) return i;
  return -1;
}

// The layout must not be null, as it is used at once. A previous layout is destroyed by the
// assignment, but the children stay.
void WContainerWidget::installLayout(std::unique_ptr<WLayout> layout) {
  layout_ = std::move(layout);
  layout_->container_ = this;
  // Widgets handed to the layout before it had a container become children here; the emptied
  // pointers are then cleared away.
  for (auto& pending : layout_->pending_) adopt(std::move(pending));
  layout_->pending_.clear();
  if (layout_->hasResizableItems()) enableLayoutResize();
  repaint();
}

void WContainerWidget::enableLayoutResize() {
  if (layoutResize_) return;
  layoutResize_ = std::make_unique<JSignal<int, int>>(this, "layoutResize");
  layoutResize_->connect([this](int index, int pixels) {
    // The signal outlives a layout removed by clear, so a late report may find none.
    if (layout_) layout_->resizeItem(index, pixels);
  });
}

void WContainerWidget::setOverflow(Overflow overflow, Orientation orientation) {
  // Indexed by Overflow, so the order must match the enum.
  static const char* names[] = {"visible", "auto", "hidden", "scroll"};
  const char* value = names[static_cast<int>(overflow)];
  overflowStyle_.clear();
  // Orientation is used as a set of bits, so a value with both bits writes both declarations.
  if (static_cast<int>(orientation) & static_cast<int>(Orientation::Horizontal))
    overflowStyle_ += std::string("overflow-x:") + value + ";";
  if (static_cast<int>(orientation) & static_cast<int>(Orientation::Vertical))
    overflowStyle_ += std::string("overflow-y:") + value + ";";
  repaint();
}

void WContainerWidget::setList(bool list, bool ordered) {
  list_ = list;
  ordered_ = ordered;
  repaint();
}

std::string WContainerWidget::extraStyle() const {
  return overflowStyle_ + (layout_ ? layout_->containerStyle() : std::string());
}

std::string WContainerWidget::tagName() const {
  // A list takes precedence over inline; ordered_ counts only when list_ is set.
  if (list_) return ordered_ ? "ol" : "ul";
  return isInline() ? "span" : "div";
}

void WContainerWidget::render(std::string& out) const {
  std::string tag = tagName();
  openTag(out, tag);
  if (!layout_) {
    for (const auto& child : children()) {
      if (list_) out += "<li>";
      child->render(out);
      if (list_) out += "</li>";
    }
  } else {
    layout_->renderItems(out);
  }
  out += "</";
  out += tag;
  out += '>';
}

}  // namespace webui
