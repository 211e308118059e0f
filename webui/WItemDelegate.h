#pragma once
// Draws and edits the cells of an item view, as Wt's WItemDelegate: a cell shows its
// check state, icon and text (escaped); a user-checkable cell's box toggles its check
// state; an editable cell is edited in a line edit. An editor that knows by itself when the
// edit is over (a combo box's choice) asks its view to close it through closeEditor().

#include "Signal.h"
#include "WModelIndex.h"

#include <any>
#include <memory>
#include <string>

namespace webui {

class WAbstractItemModel;
class WWidget;

class WItemDelegate {
 public:
  virtual ~WItemDelegate() = default;

  // The inside of the cell's element.
  virtual void renderCell(std::string& out, const WModelIndex& index) const;
  virtual std::unique_ptr<WWidget> createEditor(const WModelIndex& index) const;
  virtual std::any editState(WWidget* editor, const WModelIndex& index) const;
  // A click on the check box of a user-checkable cell.
  virtual void toggleCheck(WAbstractItemModel* model, const WModelIndex& index) const;
  virtual void setModelData(const std::any& editState, WAbstractItemModel* model, const WModelIndex& index) const;

  // (editor, save): the editor's own request to end its edit; the view that shows the editor
  // closes it, storing its state when `save` is true.
  Signal<WWidget*, bool>& closeEditor() const { return closeEditor_; }

 private:
  mutable Signal<WWidget*, bool> closeEditor_;
};

}  // namespace webui
