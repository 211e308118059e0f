/*
 * Draws by passing the part itself to the view's drawer, and holds at most one adopted editor,
 * which takeEditor() hands back.
 */
#include "ItemViewPart.h"

namespace webui {

void ItemViewPart::render(std::string& out) const { drawer_(*this, out); }

WWidget* ItemViewPart::setEditor(std::unique_ptr<WWidget> editor) {
  takeEditor();
  editor_ = adopt(std::move(editor));
  repaint();
  return editor_;
}

std::unique_ptr<WWidget> ItemViewPart::takeEditor() {
  if (!editor_) return nullptr;
  WWidget* editor = editor_;
  editor_ = nullptr;
  return release(editor);
}

}  // namespace webui
