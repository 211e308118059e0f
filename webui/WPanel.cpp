/*
 * Draws a card with an optional header and a body around one central widget. The title bar is a
 * child created with the panel, and its clicks go through toggleByUser() to setCollapsed(), which
 * records the new state and asks for a repaint. The next render() turns that state into CSS
 * classes and, after an expansion, a single run of the animation.
 */
#include "WPanel.h"

#include "WText.h"

namespace webui {

// The title bar of a collapsible panel: the title, which a click toggles.
class WPanel::TitleBar : public WInteractWidget {
 public:
  explicit TitleBar(const WPanel& panel) : panel_(panel) {}
  void render(std::string& out) const override {
    openTag(out, "div");
    out += WText::markup(panel_.title(), TextFormat::XHTML);
    out += "</div>";
  }

 protected:
  std::string themeClasses() const override { return "card-header webui-panel-toggle"; }

 private:
  const WPanel& panel_;
};

namespace {

const char* timingName(TimingFunction timing) {
  switch (timing) {
    case TimingFunction::Ease:
      return "ease";
    case TimingFunction::EaseIn:
      return "ease-in";
    case TimingFunction::EaseOut:
      return "ease-out";
    case TimingFunction::EaseInOut:
      return "ease-in-out";
    case TimingFunction::Linear:
      break;
  }
  return "linear";
}

}  // namespace

// The title bar is made up front, but it is drawn only while the panel is collapsible.
WPanel::WPanel() {
  titleBar_ = static_cast<TitleBar*>(adopt(std::make_unique<TitleBar>(*this)));
  titleBar_->clicked().connect([this](const WMouseEvent&) { toggleByUser(); });
}

void WPanel::setTitle(const std::string& title) {
  title_ = title;
  repaint();
}

void WPanel::setCollapsible(bool collapsible) {
  collapsible_ = collapsible;
  repaint();
}

void WPanel::setCollapsed(bool collapsed) {
  if (collapsed_ == collapsed) return;
  collapsed_ = collapsed;
  // Only expanding can animate; collapsing also cancels an animation that has not been drawn yet.
  animateBody_ = !collapsed && !animation_.empty();
  repaint();
}

// Only this path emits the signals, so calls of setCollapsed() from code stay silent. The flag is
// already flipped when the signal is chosen.
void WPanel::toggleByUser() {
  if (!collapsible_) return;
  setCollapsed(!collapsed_);
  (collapsed_ ? collapsedSignal_ : expandedSignal_).emit();
}

void WPanel::replaceCentral(std::unique_ptr<WWidget> widget) {
  // The old widget is released first, and childReleased() may clear central_ during that call, so
  // the new pointer is assigned afterwards.
  if (central_) release(central_);
  central_ = adopt(std::move(widget));
  repaint();
}

// Also covers a central widget that is released by other means, so render() does not follow a
// stale pointer.
void WPanel::childReleased(WWidget* child) {
  if (child == central_) central_ = nullptr;
}

std::string WPanel::themeClasses() const { return collapsed_ ? "card panel webui-collapsed" : "card panel"; }

std::string WPanel::bodyAttributes() const {
  std::string classes = "card-body";
  if (collapsed_) classes += " d-none";
  std::string style;
  if (animateBody_ && animation_.effect() == AnimationEffect::SlideInFromTop) {
    classes += " webui-slide-in-top";
    style = " style=\"animation-duration:" + std::to_string(animation_.duration()) +
            "ms;animation-timing-function:" + timingName(animation_.timingFunction()) + "\"";
  }
  // Cleared although the method is const: the animation plays in one drawing, and later repaints
  // show the body at once. Call this once per render.
  animateBody_ = false;
  return " class=\"" + classes + "\"" + style;
}

void WPanel::render(std::string& out) const {
  openTag(out, "div");
  // A collapsible panel shows its bar even with an empty title, since the user needs something to
  // click. A fixed panel without a title gets no header.
  if (collapsible_)
    titleBar_->render(out);
  else if (!title_.empty())
    out += "<div class=\"card-header\">" + WText::markup(title_, TextFormat::XHTML) + "</div>";
  out += "<div" + bodyAttributes() + ">";
  if (central_) central_->render(out);
  out += "</div></div>";
}

}  // namespace webui
