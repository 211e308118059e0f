#pragma once
// A tree view of an item model, as Wt's WTreeView: each node shows its row's columns (the
// first with the node's toggle, check box and icon, the others beside it); children are drawn
// only under expanded nodes (asked of the model on expansion, so a model may load them
// then); a node's toggle expands or collapses it; a click selects it (single selection),
// or with Ctrl and Shift several (extended selection). Above the nodes a header row shows
// the model's header texts, unless the header height is 0 or no column has a text.

#include "Signal.h"
#include "WAbstractItemModel.h"
#include "WGlobal.h"
#include "WItemDelegate.h"
#include "WItemSelectionModel.h"
#include "WWidget.h"
#include "web/ItemViewPart.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <set>
#include <vector>

namespace webui {

class WTreeView : public WWidget {
 public:
  WTreeView();
  ~WTreeView() override;

  void setModel(std::shared_ptr<WAbstractItemModel> model);
  const std::shared_ptr<WAbstractItemModel>& model() const { return model_; }

  void setExpanded(const WModelIndex& index, bool expanded);
  bool isExpanded(const WModelIndex& index) const { return expanded_.count(index) > 0; }
  void expand(const WModelIndex& index) { setExpanded(index, true); }
  void collapse(const WModelIndex& index) { setExpanded(index, false); }
  // Expands every node above `depth` levels (1: the top-level nodes), collapses none.
  void expandToDepth(int depth);

  void setHeaderHeight(int pixels);
  int headerHeight() const { return headerHeight_; }
  void setRowHeight(int pixels);
  int rowHeight() const { return rowHeight_; }
  void setAlternatingRowColors(bool enable);
  bool alternatingRowColors() const { return alternatingRowColors_; }
  // The width of a column's cells (for column 0 the node texts); auto by default.
  void setColumnWidth(int column, const WLength& width);
  WLength columnWidth(int column) const;

  // Single (the default) or extended; None selects nothing on clicks.
  void setSelectionMode(SelectionMode mode);
  SelectionMode selectionMode() const { return selectionMode_; }
  // The first selected node in drawing order (invalid when none).
  WModelIndex selectedIndex() const;
  // The selected nodes, in drawing order (parents before their children).
  std::vector<WModelIndex> selectedIndexes() const;
  // Makes the node the only selected one (an invalid index clears the selection).
  void select(const WModelIndex& index);
  void clearSelection() { select(WModelIndex()); }

  WItemSelectionModel* selectionModel() const { return selectionModel_.get(); }
  // Nodes drag as the model's mimeType(), with selectionModel() as the source.
  void setDragEnabled(bool enabled);
  // Drops of the accepted types (acceptDrops) reach dropEvent(event, index) with the
  // node under the mouse when that node is drop-enabled, else with an invalid index.
  void setDropsEnabled(bool enabled) { dropsEnabled_ = enabled; }
  bool dropsEnabled() const { return dropsEnabled_; }

  Signal<WModelIndex>& expanded() { return expandedSignal_; }
  Signal<WModelIndex>& collapsed() { return collapsedSignal_; }
  Signal<WModelIndex, WMouseEvent>& clicked() { return clicked_; }
  // A mouse button released over a node (the browser reports it only once connected).
  Signal<WModelIndex, WMouseEvent>& mouseWentUp();
  Signal<>& selectionChanged() { return selectionChanged_; }
  // Kept for Wt's callers: the tree's columns are not resized by dragging.
  Signal<int, WLength>& columnResized() { return columnResized_; }

  void render(std::string& out) const override;

 protected:
  virtual void dropEvent(const WDropEvent& event, const WModelIndex& index);
  using WWidget::dropEvent;
  WObject* dragSourceObject(int row, int generation) override;
  void dropped(const WDropEvent& event, int row, int generation) override;

 private:
  // Orders indexes without asking the model, so a set lookup never walks parents.
  struct IndexOrder {
    bool operator()(const WModelIndex& a, const WModelIndex& b) const;
  };
  void modelChanged();
  void forgetState();
  void rowsAboutToBeRemoved(const WModelIndex& parent, int first, int last);
  void rowsMoved(const WModelIndex& parent, int first, int shift);
  WModelIndex moved(const WModelIndex& index, const WModelIndex& parent, int first, int shift) const;
  void onClicked(const ItemMouseEvent& event);
  void onMouseUp(const ItemMouseEvent& event);
  WModelIndex eventIndex(const ItemMouseEvent& event) const;
  void selectByClick(int node, const WMouseEvent& mouse);
  void setSelection(std::vector<WModelIndex> selection);
  void drawHeader(std::string& out) const;
  void drawNodes(const ItemViewPart& part, std::string& out) const;
  void drawChildren(std::string& out, const WModelIndex& parent, int depth) const;
  // `inset`: the node's indentation and toggle, which column 0's width takes in (as in Wt).
  void drawCell(std::string& out, const WModelIndex& index, int column, const std::string& inset) const;
  void expandBelow(const WModelIndex& parent, int levels);
  int drawnColumns() const;

  std::shared_ptr<WAbstractItemModel> model_;
  std::shared_ptr<WItemDelegate> delegate_;
  std::vector<boost::signals2::scoped_connection> modelConnections_;
  ItemViewPart* nodes_ = nullptr;
  std::set<WModelIndex, IndexOrder> expanded_;
  std::set<WModelIndex, IndexOrder> selected_;
  SelectionMode selectionMode_ = SelectionMode::Single;
  int anchorNode_ = -1;  // the node of the last plain or Ctrl click, by its data-r number
  int headerHeight_ = 20;
  int rowHeight_ = 0;                  // 0: as the node's content is high
  std::vector<WLength> columnWidths_;  // by column; missing: auto
  bool mouseUpConnected_ = false;
  bool alternatingRowColors_ = false;
  // The nodes of the last drawing, by their data-r number, and its generation.
  mutable std::vector<WModelIndex> drawn_;
  mutable int generation_ = 0;
  Signal<WModelIndex> expandedSignal_;
  Signal<WModelIndex> collapsedSignal_;
  Signal<WModelIndex, WMouseEvent> clicked_;
  Signal<WModelIndex, WMouseEvent> mouseWentUp_;
  Signal<> selectionChanged_;
  Signal<int, WLength> columnResized_;
  std::unique_ptr<WItemSelectionModel> selectionModel_;
  bool dragEnabled_ = false;
  bool dropsEnabled_ = false;
  WModelIndex drawnIndex(int row, int generation) const;
};

}  // namespace webui
