#include "WTreeView.h"

namespace webui {

namespace {

constexpr int kToggleColumn = -2;  // data-c of a node's expand/collapse toggle; -1 is no column

}  // namespace

WTreeView::WTreeView()
    : delegate_(std::make_shared<WItemDelegate>()),
      selectionModel_(std::make_unique<WItemSelectionModel>(
          [this] { return selected_.isValid() ? std::vector<WModelIndex>{selected_} : std::vector<WModelIndex>{}; },
          [this] { return model_; })) {
  nodes_ = static_cast<ItemViewPart*>(adopt(
      std::make_unique<ItemViewPart>([this](const ItemViewPart& part, std::string& out) { drawNodes(part, out); })));
  nodes_->cellClicked().connect([this](const ItemMouseEvent& event) { onClicked(event); });
  addStyleClass("webui-tree-view");
}

WTreeView::~WTreeView() = default;

void WTreeView::setModel(std::shared_ptr<WAbstractItemModel> model) {
  modelConnections_.clear();
  model_ = std::move(model);
  if (model_) {
    auto& m = *model_;
    modelConnections_.emplace_back(m.rowsInserted().connect(
        [this](const WModelIndex& parent, int first, int last) { rowsMoved(parent, first, last - first + 1); }));
    modelConnections_.emplace_back(m.rowsAboutToBeRemoved().connect(
        [this](const WModelIndex& parent, int first, int last) { rowsAboutToBeRemoved(parent, first, last); }));
    modelConnections_.emplace_back(m.rowsRemoved().connect(
        [this](const WModelIndex& parent, int first, int last) { rowsMoved(parent, last + 1, first - last - 1); }));
    modelConnections_.emplace_back(m.dataChanged().connect([this](auto&&...) { modelChanged(); }));
    modelConnections_.emplace_back(m.layoutChanged().connect([this] { forgetState(); }));
    modelConnections_.emplace_back(m.modelReset().connect([this] { forgetState(); }));
  }
  forgetState();
  setDragEnabled(dragEnabled_);
}

void WTreeView::setDragEnabled(bool enabled) {
  dragEnabled_ = enabled;
  if (enabled && model_)
    setDragSource(model_->mimeType(), nullptr, false, selectionModel_.get(), true);
  else
    clearDragSource();
}

WModelIndex WTreeView::drawnIndex(int row, int generation) const {
  if (!model_ || generation != generation_ || row < 0 || row >= static_cast<int>(drawn_.size())) return {};
  return drawn_[row];
}

WObject* WTreeView::dragSourceObject(int row, int generation) {
  WModelIndex index = drawnIndex(row, generation);
  if (!index.isValid()) return nullptr;
  if (!(index == selected_) && index.flags().test(ItemFlag::Selectable)) select(index);
  return selectionModel_.get();
}

void WTreeView::dropped(const WDropEvent& event, int row, int generation) {
  if (!dropsEnabled_) return WWidget::dropped(event, row, generation);
  WModelIndex index = drawnIndex(row, generation);
  dropEvent(event, index.isValid() && index.flags().test(ItemFlag::DropEnabled) ? index : WModelIndex());
}

void WTreeView::dropEvent(const WDropEvent&, const WModelIndex&) {}

bool WTreeView::IndexOrder::operator()(const WModelIndex& a, const WModelIndex& b) const {
  if (a.internalPointer() != b.internalPointer()) return std::less<void*>()(a.internalPointer(), b.internalPointer());
  return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
}

// Sorting or a reset moves every node: expansion and selection start again.
void WTreeView::forgetState() {
  expanded_.clear();
  if (selected_.isValid()) {
    selected_ = WModelIndex();
    selectionChanged_.emit();
  }
  modelChanged();
}

namespace {

bool isUnder(const WModelIndex& index, const WModelIndex& parent, int first, int last) {
  for (WModelIndex i = index; i.isValid(); i = i.parent())
    if (i.parent() == parent && i.row() >= first && i.row() <= last) return true;
  return false;
}

}  // namespace

// Nodes inside removed rows are forgotten while they can still be asked for their parents.
void WTreeView::rowsAboutToBeRemoved(const WModelIndex& parent, int first, int last) {
  std::erase_if(expanded_, [&](const WModelIndex& index) { return isUnder(index, parent, first, last); });
  if (isUnder(selected_, parent, first, last)) {
    selected_ = WModelIndex();
    selectionChanged_.emit();
  }
}

WModelIndex WTreeView::moved(const WModelIndex& index, const WModelIndex& parent, int first, int shift) const {
  if (!index.isValid() || index.row() < first || !(index.parent() == parent)) return index;
  return model_->index(index.row() + shift, index.column(), parent);
}

// Siblings after inserted or removed rows move by shift.
void WTreeView::rowsMoved(const WModelIndex& parent, int first, int shift) {
  std::set<WModelIndex, IndexOrder> expanded;
  for (const WModelIndex& index : expanded_) expanded.insert(moved(index, parent, first, shift));
  expanded_ = std::move(expanded);
  selected_ = moved(selected_, parent, first, shift);
  modelChanged();
}

void WTreeView::modelChanged() { nodes_->changed(); }

void WTreeView::setExpanded(const WModelIndex& index, bool expanded) {
  if (!index.isValid() || index.model() != model_.get() || isExpanded(index) == expanded) return;
  if (expanded)
    expanded_.insert(index);
  else
    expanded_.erase(index);
  nodes_->changed();
  (expanded ? expandedSignal_ : collapsedSignal_).emit(index);
}

void WTreeView::select(const WModelIndex& index) {
  if (index == selected_) return;
  selected_ = index;
  nodes_->changed();
  selectionChanged_.emit();
}

void WTreeView::onClicked(const ItemMouseEvent& event) {
  if (!model_ || event.generation != generation_ || event.row < 0 || event.row >= static_cast<int>(drawn_.size()))
    return;
  WModelIndex index = drawn_[event.row];
  if (event.column == kToggleColumn) {
    setExpanded(index, !isExpanded(index));
    return;
  }
  if (event.checkBox) delegate_->toggleCheck(model_.get(), index);
  if (index.flags().test(ItemFlag::Selectable)) select(index);
  clicked_.emit(index, event.mouse);
}

void WTreeView::render(std::string& out) const {
  openTag(out, "div");
  nodes_->render(out);
  out += "</div>";
}

void WTreeView::drawNodes(const ItemViewPart& part, std::string& out) const {
  drawn_.clear();
  ++generation_;
  part.open(out, " class=\"webui-tree-nodes\" data-lg=\"" + std::to_string(generation_) + "\"");
  if (model_) drawChildren(out, WModelIndex(), 0);
  out += "</div>";
}

void WTreeView::drawChildren(std::string& out, const WModelIndex& parent, int depth) const {
  const int rows = model_->rowCount(parent);
  for (int r = 0; r < rows; ++r) {
    WModelIndex index = model_->index(r, 0, parent);
    const bool open = isExpanded(index);
    out += "<div class=\"webui-tree-node" + std::string(index == selected_ ? " table-active" : "") + "\" data-r=\"" +
           std::to_string(drawn_.size()) + "\" style=\"padding-left:" + std::to_string(depth * 18) + "px\">";
    drawn_.push_back(index);
    if (model_->hasChildren(index))
      out +=
          std::string("<span class=\"webui-tree-toggle\" data-c=\"-2\">") + (open ? "&#9662;" : "&#9656;") + "</span> ";
    out += "<span data-c=\"0\">";
    delegate_->renderCell(out, index);
    out += "</span></div>";
    if (open) drawChildren(out, index, depth + 1);
  }
}

}  // namespace webui
