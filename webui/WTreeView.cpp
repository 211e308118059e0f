/*
 * Draws the nodes of a model as rows of HTML and turns clicks on them into expansion, selection
 * and signals. Each drawing lists its nodes in drawn_ and raises generation_; an event brings back
 * a row and a generation, and counts only when both fit the latest drawing. Expansion and
 * selection are sets of model indexes, which are shifted when rows come or go and emptied when the
 * model is reset, reordered or replaced. Changes to what is shown call nodes_->changed(), and
 * drawNodes later rebuilds the rows from the current state.
 */
#include "WTreeView.h"

#include "HtmlEscape.h"
#include "ItemValue.h"

#include <algorithm>

namespace webui {

namespace {

constexpr int kToggleColumn = -2;  // data-c of a node's expand/collapse toggle; -1 is no column

}  // namespace

// The selection model gets callbacks rather than a copy, so it reports the selection and model of
// the moment it is asked.
WTreeView::WTreeView()
    : delegate_(std::make_shared<WItemDelegate>()),
      selectionModel_(
          std::make_unique<WItemSelectionModel>([this] { return selectedIndexes(); }, [this] { return model_; })) {
  nodes_ = static_cast<ItemViewPart*>(adopt(
      std::make_unique<ItemViewPart>([this](const ItemViewPart& part, std::string& out) { drawNodes(part, out); })));
  nodes_->cellClicked().connect([this](const ItemMouseEvent& event) { onClicked(event); });
  addStyleClass("webui-tree-view");
  // As Wt's item views, the tree takes the keyboard focus when clicked, so keys pressed after
  // choosing a node reach the widgets around it (a dialog's Enter).
  setAttributeValue("tabindex", "0");
}

WTreeView::~WTreeView() = default;

// Indexes of the old model mean nothing in the new one, so its connections are dropped first and
// the state is forgotten once the new model is in place.
void WTreeView::setModel(std::shared_ptr<WAbstractItemModel> model) {
  modelConnections_.clear();
  model_ = std::move(model);
  if (model_) {
    auto& m = *model_;
    // Inserting rows 2 to 3 moves the rows from 2 on by 3 - 2 + 1 = 2.
    modelConnections_.emplace_back(m.rowsInserted().connect(
        [this](const WModelIndex& parent, int first, int last) { rowsMoved(parent, first, last - first + 1); }));
    modelConnections_.emplace_back(m.rowsAboutToBeRemoved().connect(
        [this](const WModelIndex& parent, int first, int last) { rowsAboutToBeRemoved(parent, first, last); }));
    // Removing rows 2 to 3 moves the rows from 4 on by 2 - 3 - 1 = -2, so row 4 becomes row 2.
    modelConnections_.emplace_back(m.rowsRemoved().connect(
        [this](const WModelIndex& parent, int first, int last) { rowsMoved(parent, last + 1, first - last - 1); }));
    modelConnections_.emplace_back(m.dataChanged().connect([this](auto&&...) { modelChanged(); }));
    modelConnections_.emplace_back(m.layoutChanged().connect([this] { forgetState(); }));
    modelConnections_.emplace_back(m.modelReset().connect([this] { forgetState(); }));
  }
  forgetState();
  // The MIME type comes from the model, so the drag source is set up again for the new one.
  setDragEnabled(dragEnabled_);
}

// The wish is remembered even without a model, and setModel applies it later.
void WTreeView::setDragEnabled(bool enabled) {
  dragEnabled_ = enabled;
  if (enabled && model_)
    setDragSource(model_->mimeType(), nullptr, false, selectionModel_.get(), true);
  else
    clearDragSource();
}

// A row number has meaning only for the drawing it came from: after a redraw the same number may
// be another node. An outdated or outlying row gives an invalid index.
WModelIndex WTreeView::drawnIndex(int row, int generation) const {
  if (!model_ || generation != generation_ || row < 0 || row >= static_cast<int>(drawn_.size())) return {};
  return drawn_[row];
}

WObject* WTreeView::dragSourceObject(int row, int generation) {
  WModelIndex index = drawnIndex(row, generation);
  if (!index.isValid()) return nullptr;
  // Dragging a node outside the selection selects it alone; dragging one inside it takes the whole
  // selection along.
  if (!selected_.count(index) && index.flags().test(ItemFlag::Selectable)) select(index);
  return selectionModel_.get();
}

void WTreeView::dropped(const WDropEvent& event, int row, int generation) {
  if (!dropsEnabled_) return WWidget::dropped(event, row, generation);
  WModelIndex index = drawnIndex(row, generation);
  // A drop beside the nodes, or on one that takes no drops, is passed on with an invalid index.
  dropEvent(event, index.isValid() && index.flags().test(ItemFlag::DropEnabled) ? index : WModelIndex());
}

void WTreeView::dropEvent(const WDropEvent&, const WModelIndex&) {}

// A cheap order for the sets, which compares no ancestors and so is not the order on screen;
// selectedIndexes sorts for that. std::less is used because < on unrelated pointers has no
// guaranteed order.
bool WTreeView::IndexOrder::operator()(const WModelIndex& a, const WModelIndex& b) const {
  if (a.internalPointer() != b.internalPointer()) return std::less<void*>()(a.internalPointer(), b.internalPointer());
  return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
}

// Sorting or a reset moves every node: expansion and selection start again.
void WTreeView::forgetState() {
  expanded_.clear();
  anchorNode_ = -1;
  if (!selected_.empty()) {
    // Cleared before the signal, so that slots already see the empty selection.
    selected_.clear();
    selectionChanged_.emit();
  }
  modelChanged();
}

namespace {

// Climbs from the index to the root and looks for a removed row on the way, the index itself
// included. When top-level row 1 is removed, the node at 1/0/3 passes 1/0 and then 1, which
// matches.
bool isUnder(const WModelIndex& index, const WModelIndex& parent, int first, int last) {
  for (WModelIndex i = index; i.isValid(); i = i.parent())
    if (i.parent() == parent && i.row() >= first && i.row() <= last) return true;
  return false;
}

}  // namespace

// Nodes inside removed rows are forgotten while they can still be asked for their parents.
void WTreeView::rowsAboutToBeRemoved(const WModelIndex& parent, int first, int last) {
  std::erase_if(expanded_, [&](const WModelIndex& index) { return isUnder(index, parent, first, last); });
  // std::erase_if returns the number erased, so the signal is sent only when the selection lost
  // something.
  if (std::erase_if(selected_, [&](const WModelIndex& index) { return isUnder(index, parent, first, last); }))
    selectionChanged_.emit();
}

// Only direct children of the parent at or after first get a new row; deeper nodes keep their row
// within their own parent. The model is asked for the new position, so it must already have made
// the change.
WModelIndex WTreeView::moved(const WModelIndex& index, const WModelIndex& parent, int first, int shift) const {
  if (!index.isValid() || index.row() < first || !(index.parent() == parent)) return index;
  return model_->index(index.row() + shift, index.column(), parent);
}

// Siblings after inserted or removed rows move by shift.
void WTreeView::rowsMoved(const WModelIndex& parent, int first, int shift) {
  // Builds a new set because the row is part of the sort key and elements of a set cannot be
  // changed in place.
  auto move = [&](const std::set<WModelIndex, IndexOrder>& indexes) {
    std::set<WModelIndex, IndexOrder> result;
    for (const WModelIndex& index : indexes) result.insert(moved(index, parent, first, shift));
    return result;
  };
  expanded_ = move(expanded_);
  selected_ = move(selected_);
  // The anchor is a position in drawn_, which may name another node after the move.
  anchorNode_ = -1;
  modelChanged();
}

void WTreeView::modelChanged() { nodes_->changed(); }

// An index of another model, or one already in the wanted state, is ignored without a signal.
// Collapsing forgets only this node, so expanded nodes below it are open again when it is
// reopened.
void WTreeView::setExpanded(const WModelIndex& index, bool expanded) {
  if (!index.isValid() || index.model() != model_.get() || isExpanded(index) == expanded) return;
  if (expanded)
    expanded_.insert(index);
  else
    expanded_.erase(index);
  nodes_->changed();
  (expanded ? expandedSignal_ : collapsedSignal_).emit(index);
}

// A height of 0, which negative values become, makes drawHeader leave the header out.
void WTreeView::setHeaderHeight(int pixels) {
  headerHeight_ = std::max(0, pixels);
  nodes_->changed();
}

void WTreeView::setColumnWidth(int column, const WLength& width) {
  if (column < 0) return;
  // Setting column 3 first grows the list to 4 entries; columns 0 to 2 get a default WLength, the
  // same as columnWidth returns past the end.
  if (columnWidths_.size() <= static_cast<size_t>(column)) columnWidths_.resize(column + 1);
  columnWidths_[column] = width;
  nodes_->changed();
}

WLength WTreeView::columnWidth(int column) const {
  return column >= 0 && static_cast<size_t>(column) < columnWidths_.size() ? columnWidths_[column] : WLength();
}

// Depth 1 opens the top-level nodes, depth 2 their children too. Nodes already open deeper down
// are not closed.
void WTreeView::expandToDepth(int depth) {
  if (model_ && depth > 0) expandBelow(WModelIndex(), depth);
}

void WTreeView::expandBelow(const WModelIndex& parent, int levels) {
  const int rows = model_->rowCount(parent);
  for (int r = 0; r < rows; ++r) {
    WModelIndex index = model_->index(r, 0, parent);
    if (!model_->hasChildren(index)) continue;
    // Has no effect on a node already open, but the walk still goes on below it.
    setExpanded(index, true);
    if (levels > 1) expandBelow(index, levels - 1);
  }
}

// With 0, the rows get no height of their own.
void WTreeView::setRowHeight(int pixels) {
  rowHeight_ = std::max(0, pixels);
  nodes_->changed();
}

void WTreeView::setAlternatingRowColors(bool enable) {
  alternatingRowColors_ = enable;
  nodes_->changed();
}

void WTreeView::setSelectionMode(SelectionMode mode) {
  selectionMode_ = mode;
  if (mode == SelectionMode::None) {
    clearSelection();
  } else if (mode == SelectionMode::Single && selected_.size() > 1) {
    // Of several selected nodes, the first in drawing order stays.
    select(selectedIndex());
  }
}

std::vector<WModelIndex> WTreeView::selectedIndexes() const {
  std::vector<WModelIndex> result(selected_.begin(), selected_.end());
  std::sort(result.begin(), result.end());  // by the rows from the root: the drawing order
  return result;
}

WModelIndex WTreeView::selectedIndex() const {
  std::vector<WModelIndex> selection = selectedIndexes();
  return selection.empty() ? WModelIndex() : selection.front();
}

void WTreeView::setSelection(std::vector<WModelIndex> selection) {
  // The set removes duplicates and puts both sides in the same order, so they can be compared
  // element by element. An equal selection causes neither a redraw nor a signal.
  std::set<WModelIndex, IndexOrder> next(selection.begin(), selection.end());
  if (std::equal(next.begin(), next.end(), selected_.begin(), selected_.end(),
                 [](const WModelIndex& a, const WModelIndex& b) { return a == b; }))
    return;
  selected_ = std::move(next);
  nodes_->changed();
  selectionChanged_.emit();
}

// An invalid index clears the selection.
void WTreeView::select(const WModelIndex& index) {
  setSelection(index.isValid() ? std::vector<WModelIndex>{index} : std::vector<WModelIndex>{});
}

// As in a table view: a plain click selects the node, Ctrl adds or removes it, Shift takes
// the drawn nodes from the last plain or Ctrl click to this one (unselectable ones left out).
void WTreeView::selectByClick(int node, const WMouseEvent& mouse) {
  const WModelIndex index = drawn_[node];
  if (selectionMode_ == SelectionMode::None || !index.flags().test(ItemFlag::Selectable)) return;
  // Outside Extended mode the keys are ignored, so each click counts as a plain one.
  const int modifiers = selectionMode_ == SelectionMode::Extended ? mouse.modifiers() : 0;
  if ((modifiers & static_cast<int>(KeyboardModifier::Shift)) && anchorNode_ >= 0 &&
      anchorNode_ < static_cast<int>(drawn_.size())) {
    std::vector<WModelIndex> range;
    // Works in both directions: with the anchor at 5, a click on 2 takes rows 2 to 5. The anchor
    // stays, so another Shift click measures from the same node.
    for (int n = std::min(anchorNode_, node); n <= std::max(anchorNode_, node); ++n)
      if (drawn_[n].flags().test(ItemFlag::Selectable)) range.push_back(drawn_[n]);
    setSelection(std::move(range));
    return;
  }
  anchorNode_ = node;
  if (!(modifiers & static_cast<int>(KeyboardModifier::Control))) return select(index);
  // Changes a copy, because setSelection compares the new selection with the current one to decide
  // whether to signal.
  std::vector<WModelIndex> selection(selected_.begin(), selected_.end());
  if (selected_.count(index))
    std::erase(selection, index);
  else
    selection.push_back(index);
  setSelection(std::move(selection));
}

WModelIndex WTreeView::eventIndex(const ItemMouseEvent& event) const {
  if (!model_ || event.generation != generation_ || event.row < 0 || event.row >= static_cast<int>(drawn_.size()))
    return {};
  return drawn_[event.row];
}

void WTreeView::onClicked(const ItemMouseEvent& event) {
  WModelIndex index = eventIndex(event);
  if (!index.isValid()) return;
  // The toggle only opens or closes its node; it neither selects nor emits clicked_.
  if (event.column == kToggleColumn) {
    setExpanded(index, !isExpanded(index));
    return;
  }
  if (event.checkBox) delegate_->toggleCheck(model_.get(), index);
  selectByClick(event.row, event.mouse);
  // A click on a further column names that column's cell, as in Wt.
  const WModelIndex cell = event.column > 0 ? index.sibling(index.row(), event.column) : index;
  // Where the row has no such column, the node's own index is sent.
  clicked_.emit(cell.isValid() ? cell : index, event.mouse);
}

// The mouse-up connection is made on the first request, and the flag keeps later calls from adding
// a second one, which would emit each event twice.
Signal<WModelIndex, WMouseEvent>& WTreeView::mouseWentUp() {
  if (!mouseUpConnected_) {
    mouseUpConnected_ = true;
    nodes_->cellMouseUp().connect([this](const ItemMouseEvent& event) { onMouseUp(event); });
  }
  return mouseWentUp_;
}

void WTreeView::onMouseUp(const ItemMouseEvent& event) {
  WModelIndex index = eventIndex(event);
  if (index.isValid() && event.column != kToggleColumn) mouseWentUp_.emit(index, event.mouse);
}

void WTreeView::render(std::string& out) const {
  openTag(out, "div");
  nodes_->render(out);
  out += "</div>";
}

namespace {

// The width of a node's toggle; a node without children has none.
constexpr const char* kToggleWidth = "1.1em";

// The style of a cell of the given width (none for auto), less `inset` (a CSS length) when given.
std::string CellStyle(const WLength& width, const std::string& inset = "") {
  // An auto width gives nothing to subtract the inset from, so the cell gets no style.
  if (width.isAuto()) return std::string();
  // A width of 100px with inset "18px - 1.1em" becomes calc(100px - 18px - 1.1em).
  const std::string css = inset.empty() ? width.cssText() : "calc(" + width.cssText() + " - " + inset + ")";
  return " style=\"display:inline-block;width:" + css +
         ";overflow:hidden;text-overflow:ellipsis;white-space:nowrap;vertical-align:top\"";
}

}  // namespace

// At least one column is drawn, even if the model reports none at the top level.
int WTreeView::drawnColumns() const { return model_ ? std::max(1, model_->columnCount()) : 1; }

// Needs a model, which drawNodes checks first. The titles are collected before anything is
// written, since only after the loop is it known whether one of them has text. A single column is
// written without a span, so its width does not cut the title.
void WTreeView::drawHeader(std::string& out) const {
  std::string titles;
  bool any = false;
  for (int column = 0; column < drawnColumns(); ++column) {
    const std::string title = asString(model_->headerData(column));
    any = any || !title.empty();
    titles += "<span class=\"webui-tree-title\"" + CellStyle(columnWidth(column)) + ">" + escapeHtml(title) + "</span>";
  }
  if (headerHeight_ == 0 || !any) return;
  const std::string height = std::to_string(headerHeight_) + "px";
  out += "<div class=\"webui-tree-header\" style=\"height:" + height + ";line-height:" + height + "\">" +
         (drawnColumns() == 1 ? escapeHtml(asString(model_->headerData(0))) : titles) + "</div>";
}

void WTreeView::drawNodes(const ItemViewPart& part, std::string& out) const {
  // The list and the number must change together, as drawnIndex and eventIndex rely on the number
  // to tell whether a row still fits the list.
  drawn_.clear();
  ++generation_;
  part.open(out, std::string(" class=\"webui-tree-nodes") + (alternatingRowColors_ ? " webui-alternate" : "") +
                     "\" data-lg=\"" + std::to_string(generation_) + "\"");
  if (model_) {
    drawHeader(out);
    drawChildren(out, WModelIndex(), 0);
  }
  out += "</div>";
}

// Writes a node and then, if it is open, its children, so drawn_ follows the order on screen.
// Nodes under a closed one are not in drawn_ and cannot fall into a Shift range.
void WTreeView::drawChildren(std::string& out, const WModelIndex& parent, int depth) const {
  const int rows = model_->rowCount(parent);
  // Each level draws the columns its rows have (a node's children may have more than it).
  const int columns = std::max(drawnColumns(), model_->columnCount(parent));
  for (int r = 0; r < rows; ++r) {
    WModelIndex index = model_->index(r, 0, parent);
    const bool open = isExpanded(index);
    const std::string height =
        rowHeight_ > 0 ? ";height:" + std::to_string(rowHeight_) + "px;line-height:" + std::to_string(rowHeight_) + "px"
                       : "";
    // data-r is the size of drawn_ before the node is added, which is the position it gets just
    // below.
    out += "<div class=\"webui-tree-node" + std::string(selected_.count(index) ? " table-active" : "") +
           "\" data-r=\"" + std::to_string(drawn_.size()) + "\" style=\"padding-left:" + std::to_string(depth * 18) +
           "px" + height + "\">";
    drawn_.push_back(index);
    // Column 0 ends at the same place at every depth: its width holds the indentation and the
    // toggle, so that deep nodes never widen the view beyond its columns.
    std::string inset = depth > 0 ? std::to_string(depth * 18) + "px" : "";
    // At depth 2, a node with a toggle has 36px of padding and the inset "36px - 1.1em"; at depth
    // 0 the inset is just "1.1em".
    if (model_->hasChildren(index)) {
      // The "-2" written here must equal kToggleColumn, or onClicked would take the toggle for a
      // cell.
      out += std::string("<span class=\"webui-tree-toggle\" data-c=\"-2\" style=\"display:inline-block;width:") +
             kToggleWidth + "\">" + (open ? "&#9662;" : "&#9656;") + "</span>";
      inset += (inset.empty() ? "" : " - ") + std::string(kToggleWidth);
    }
    for (int column = 0; column < columns; ++column) drawCell(out, index, column, column == 0 ? inset : "");
    out += "</div>";
    if (open) drawChildren(out, index, depth + 1);
  }
}

void WTreeView::drawCell(std::string& out, const WModelIndex& index, int column, const std::string& inset) const {
  const WModelIndex cell = column == 0 ? index : index.sibling(index.row(), column);
  out += (column == 0 ? "" : " ") + std::string("<span data-c=\"") + std::to_string(column) + "\"";
  // A missing cell still takes up its column's width, so the cells after it stay in line.
  if (!cell.isValid()) {
    out += CellStyle(columnWidth(column), inset) + "></span>";
    return;
  }
  // The item's tool tip is plain text, shown by the browser.
  const std::string tip = asString(cell.data(ItemDataRole::ToolTip));
  if (!tip.empty()) out += " title=\"" + escapeHtml(tip) + "\"";
  out += CellStyle(columnWidth(column), inset) + ">";
  delegate_->renderCell(out, cell);
  out += "</span>";
}

}  // namespace webui
