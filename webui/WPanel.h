#pragma once
// A titled box around one central widget, as Wt's WPanel, drawn as a Bootstrap card.
// The title is rich text (sanitized). A collapsible panel's title bar toggles the body: a
// collapsed panel keeps its central widget (and its values) but hides it; expanding plays
// the panel's animation (the slide in from the top is drawn; other effects show at once).

#include "Signal.h"
#include "WAnimation.h"
#include "WInteractWidget.h"

namespace webui {

class WPanel : public WInteractWidget {
 public:
  WPanel();

  void setTitle(const std::string& title);
  const std::string& title() const { return title_; }
  template <class W>
  W* setCentralWidget(std::unique_ptr<W> widget) {
    W* raw = widget.get();
    replaceCentral(std::move(widget));
    return raw;
  }
  WWidget* centralWidget() const { return central_; }

  void setCollapsible(bool collapsible);
  bool isCollapsible() const { return collapsible_; }
  void setCollapsed(bool collapsed);
  bool isCollapsed() const { return collapsed_; }
  void collapse() { setCollapsed(true); }
  void expand() { setCollapsed(false); }
  void setAnimation(const WAnimation& animation) { animation_ = animation; }
  const WAnimation& animation() const { return animation_; }

  // Emitted when the user collapses or expands the panel with its title bar.
  Signal<>& collapsed() { return collapsedSignal_; }
  Signal<>& expanded() { return expandedSignal_; }

  void render(std::string& out) const override;

 protected:
  void childReleased(WWidget* child) override;
  std::string themeClasses() const override;

 private:
  class TitleBar;
  void replaceCentral(std::unique_ptr<WWidget> widget);
  void toggleByUser();
  std::string bodyAttributes() const;

  std::string title_;
  TitleBar* titleBar_ = nullptr;
  WWidget* central_ = nullptr;
  bool collapsible_ = false;
  bool collapsed_ = false;
  mutable bool animateBody_ = false;  // the next drawing of the body plays the animation
  WAnimation animation_;
  Signal<> collapsedSignal_;
  Signal<> expandedSignal_;
};

}  // namespace webui
