/*
 * Declares a container that takes ownership of widgets and layouts, and hands back plain pointers
 * for the caller to keep using. The templates only preserve the concrete type; the work is done by
 * the private untyped methods, addChildWidget and installLayout.
 */
#pragma once
// A block (or inline) element holding an ordered list of child widgets, as Wt's
// WContainerWidget; with a layout set, the layout arranges the children.

#include "JSignal.h"
#include "WGlobal.h"
#include "WInteractWidget.h"

#include <memory>

namespace webui {

class WLayout;

// The order matters: setOverflow uses the value as an index into its CSS words.
enum class Overflow { Visible, Auto, Hidden, Scroll };

class WContainerWidget : public WInteractWidget {
 public:
  // Constructor and destructor are defined in the source file because destroying the unique_ptr
  // needs the complete WLayout, which is only declared here.
  WContainerWidget();
  ~WContainerWidget() override;

  template <class W>
  W* addWidget(std::unique_ptr<W> widget) {
    // Taken before the move, which leaves widget empty; the pointer returned does not own.
    W* raw = widget.get();
    // Minus one becomes the largest size_t, which is past any position and therefore appends.
    addChildWidget(std::move(widget), static_cast<std::size_t>(-1));
    return raw;
  }
  template <class W, class... Args>
  W* addNew(Args&&... args) {
    return addWidget(std::make_unique<W>(std::forward<Args>(args)...));
  }
  template <class W>
  W* insertWidget(int index, std::unique_ptr<W> widget) {
    W* raw = widget.get();
    // A negative index turns into a huge one and appends, as does an index past the end.
    addChildWidget(std::move(widget), static_cast<std::size_t>(index));
    return raw;
  }
  // Ownership returns to the caller; dropping the result destroys the widget.
  std::unique_ptr<WWidget> removeWidget(WWidget* widget);
  void clear();
  int count() const { return static_cast<int>(children().size()); }
  WWidget* widget(int index) const;
  int indexOf(const WWidget* widget) const;

  template <class L>
  L* setLayout(std::unique_ptr<L> layout) {
    L* raw = layout.get();
    installLayout(std::move(layout));
    return raw;
  }
  WLayout* layout() const { return layout_.get(); }
  void setOverflow(Overflow overflow, Orientation orientation = Orientation::Horizontal | Orientation::Vertical);
  void setList(bool list, bool ordered = false);

  void render(std::string& out) const override;
  // Listens for the browser's reports of dragged layout items (WBoxLayout::setResizable).
  void enableLayoutResize();

 protected:
  void childReleased(WWidget* child) override;
  std::string extraStyle() const override;
  virtual std::string tagName() const;

 private:
  friend class WLayout;
  void addChildWidget(std::unique_ptr<WWidget> widget, std::size_t index);
  void installLayout(std::unique_ptr<WLayout> layout);

  std::unique_ptr<WLayout> layout_;
  std::unique_ptr<JSignal<int, int>> layoutResize_;  // made by enableLayoutResize
  std::string overflowStyle_;
  bool list_ = false;
  bool ordered_ = false;
};

}  // namespace webui
