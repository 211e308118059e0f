#pragma once
// A tree view of an item model's first column, as Wt's WTreeView: children are drawn
// only under expanded nodes (asked of the model on expansion, so a model may load them
// then); a node's toggle expands or collapses it; a click selects it.

#include "Signal.h"
#include "WAbstractItemModel.h"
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

  // Single selection of one node, or none.
  WModelIndex selectedIndex() const { return selected_; }
  void select(const WModelIndex& index);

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
  Signal<>& selectionChanged() { return selectionChanged_; }
  // Kept for Wt's callers: the tree draws no header, so columns are never resized here.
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
  void drawNodes(const ItemViewPart& part, std::string& out) const;
  void drawChildren(std::string& out, const WModelIndex& parent, int depth) const;

  std::shared_ptr<WAbstractItemModel> model_;
  std::shared_ptr<WItemDelegate> delegate_;
  std::vector<boost::signals2::scoped_connection> modelConnections_;
  ItemViewPart* nodes_ = nullptr;
  std::set<WModelIndex, IndexOrder> expanded_;
  WModelIndex selected_;
  // The nodes of the last drawing, by their data-r number, and its generation.
  mutable std::vector<WModelIndex> drawn_;
  mutable int generation_ = 0;
  Signal<WModelIndex> expandedSignal_;
  Signal<WModelIndex> collapsedSignal_;
  Signal<WModelIndex, WMouseEvent> clicked_;
  Signal<> selectionChanged_;
  Signal<int, WLength> columnResized_;
  std::unique_ptr<WItemSelectionModel> selectionModel_;
  bool dragEnabled_ = false;
  bool dropsEnabled_ = false;
  WModelIndex drawnIndex(int row, int generation) const;
};

}  // namespace webui
