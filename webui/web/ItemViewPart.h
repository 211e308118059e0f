#pragma once
// A piece of an item view (header or rows) drawn as markup by its view, with click
// signals that carry the cell under the mouse. It may hold one child: a cell editor,
// which the view's drawing places in its cell.

#include "../ItemMouseEvent.h"
#include "../WWidget.h"

#include <functional>
#include <memory>

namespace webui {

class ItemViewPart : public WWidget {
 public:
  using Drawer = std::function<void(const ItemViewPart&, std::string&)>;
  explicit ItemViewPart(Drawer drawer) : drawer_(std::move(drawer)) {}

  EventSignal<ItemMouseEvent>& cellClicked() { return eventSignal<ItemMouseEvent>("click", "click"); }
  EventSignal<ItemMouseEvent>& cellDoubleClicked() { return eventSignal<ItemMouseEvent>("dblclick", "dblclick"); }
  EventSignal<ItemMouseEvent>& cellMouseUp() { return eventSignal<ItemMouseEvent>("mouseup", "mouseup"); }

  // Writes the outer tag (id, triggers) and lets the view draw inside it.
  void render(std::string& out) const override;
  void open(std::string& out, std::string_view extra = {}) const { openTag(out, "div", extra); }
  void changed() { repaint(); }

  WWidget* setEditor(std::unique_ptr<WWidget> editor);
  std::unique_ptr<WWidget> takeEditor();
  WWidget* editor() const { return editor_; }

 private:
  Drawer drawer_;
  WWidget* editor_ = nullptr;
};

}  // namespace webui
