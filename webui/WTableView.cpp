/*
 * Draws a table model as a header and a window of rows, and turns browser events into sorting,
 * selection, editing and scrolling. Setters and model signals mark the header or rows part with
 * changed(); drawing then calls back into drawHeader() or drawRows(), which read the state of that
 * moment. Drawn rows carry their number and generation, against which later events are checked.
 * The selection is kept as row numbers, so a layout change clears it.
 */
#include "WTableView.h"

#include "HtmlEscape.h"
#include "ItemValue.h"
#include "WApplication.h"
#include "WInteractWidget.h"

#include <algorithm>

namespace webui {

namespace {

constexpr int kDefaultHeight = 400;
const WLength kDefaultColumnWidth(150);

std::string pixels(int value) { return std::to_string(value) + "px"; }

}  // namespace

// Each part gets a function that draws it from the view's state; adopt() takes over the parts, so
// header_ and rows_ only point to them. The selection model reads the view's selection and model
// when asked.
WTableView::WTableView()
    : delegate_(std::make_shared<WItemDelegate>()),
      columnResize_(this, "columnResize"),
      selectionModel_(
          std::make_unique<WItemSelectionModel>([this] { return selectedIndexes(); }, [this] { return model_; })) {
  header_ = static_cast<ItemViewPart*>(adopt(
      std::make_unique<ItemViewPart>([this](const ItemViewPart& part, std::string& out) { drawHeader(part, out); })));
  rows_ = static_cast<ItemViewPart*>(adopt(
      std::make_unique<ItemViewPart>([this](const ItemViewPart& part, std::string& out) { drawRows(part, out); })));
  header_->cellClicked().connect([this](const ItemMouseEvent& event) { onHeaderClicked(event); });
  rows_->cellClicked().connect([this](const ItemMouseEvent& event) { onCellClicked(event, false); });
  rows_->cellDoubleClicked().connect([this](const ItemMouseEvent& event) { onCellClicked(event, true); });
  scrolled().connect([this](const WScrollEvent& event) { onScroll(event); });
  columnResize_.connect([this](int column, int width) { onColumnResize(column, width); });
  addStyleClass("webui-table-view");
}

// The shared model may outlive the view; the scoped connections end here, so its signals do not
// reach a dead view.
WTableView::~WTableView() = default;

// The editor closes and the old connections end while the old model is still set. The drag source
// follows the change, as it takes the new model's mimeType(). A null model leaves the view empty.
void WTableView::setModel(std::shared_ptr<WAbstractItemModel> model) {
  closeEditor(false);
  modelConnections_.clear();
  model_ = std::move(model);
  selectedRows_.clear();
  first_ = 0;
  followModel();
  updateDragSource();
  modelChanged(true);
}

void WTableView::setDragEnabled(bool enabled) {
  dragEnabled_ = enabled;
  updateDragSource();
}

void WTableView::updateDragSource() {
  if (dragEnabled_ && model_)
    setDragSource(model_->mimeType(), nullptr, false, selectionModel_.get(), true);
  else
    clearDragSource();
}

// A drag from an outdated drawing or from a row out of range gets null. An unselected row goes
// through selectByClick(), so the selection mode and the Selectable flag still apply.
WObject* WTableView::dragSourceObject(int row, int generation) {
  if (!model_ || generation != generation_ || row < 0 || row >= rowCount()) return nullptr;
  if (!selectedRows_.count(row)) selectByClick(row, WMouseEvent());
  return selectionModel_.get();
}

void WTableView::setColumnResizeEnabled(bool enabled) {
  columnResizeEnabled_ = enabled;
  header_->changed();
}

// The width the browser drew stays as it is; the header and rows follow it next time.
void WTableView::onColumnResize(int column, int width) {
  if (!columnResizeEnabled_ || column < 0 || column >= columnCount() || width < 1) return;
  setColumnWidth(column, WLength(width));
  columnResized_.emit(column, WLength(width));
}

// The layout signals need one answer whatever their arguments, so the lambda takes any. Clearing
// modelConnections_ disconnects all of these.
void WTableView::followModel() {
  if (!model_) return;
  auto layout = [this](auto&&...) { modelChanged(true); };
  auto& m = *model_;
  modelConnections_.emplace_back(m.rowsInserted().connect(layout));
  modelConnections_.emplace_back(m.rowsRemoved().connect(layout));
  modelConnections_.emplace_back(m.columnsInserted().connect(layout));
  modelConnections_.emplace_back(m.columnsRemoved().connect(layout));
  modelConnections_.emplace_back(m.layoutChanged().connect(layout));
  modelConnections_.emplace_back(m.modelReset().connect(layout));
  modelConnections_.emplace_back(m.headerDataChanged().connect([this](Orientation, int, int) { header_->changed(); }));
  modelConnections_.emplace_back(
      m.dataChanged().connect([this](const WModelIndex& topLeft, const WModelIndex& bottomRight) {
        // Changes outside the window need no redraw: with rows 79 to 141 drawn, a change to rows
        // 142 to 150 is skipped, one to rows 130 to 150 is not.
        if (bottomRight.row() >= first_ && topLeft.row() < first_ + renderedRowCount()) rows_->changed();
      }));
}

// After a layout change a row number may mean another row. The new generation makes events from
// the old drawing fail isCurrent(), and the editor closes without storing, since its index may be
// stale.
void WTableView::modelChanged(bool layout) {
  if (layout) {
    ++generation_;
    closeEditor(false);
    if (!selectedRows_.empty()) {
      selectedRows_.clear();
      selectionChanged_.emit();
    }
  }
  header_->changed();
  rows_->changed();
}

void WTableView::setItemDelegate(std::shared_ptr<WItemDelegate> delegate) {
  delegate_ = delegate ? std::move(delegate) : std::make_shared<WItemDelegate>();
  rows_->changed();
}

void WTableView::setItemDelegateForColumn(int column, std::shared_ptr<WItemDelegate> delegate) {
  if (delegate)
    columnDelegates_[column] = std::move(delegate);
  else
    columnDelegates_.erase(column);
  rows_->changed();
}

std::shared_ptr<WItemDelegate> WTableView::itemDelegateForColumn(int column) const {
  auto found = columnDelegates_.find(column);
  return found == columnDelegates_.end() ? nullptr : found->second;
}

WItemDelegate* WTableView::itemDelegate(const WModelIndex& index) const {
  auto found = columnDelegates_.find(index.column());
  return found == columnDelegates_.end() ? delegate_.get() : found->second.get();
}

// At least 1, because visibleRows(), onScroll() and scrollTo() divide by it.
void WTableView::setRowHeight(int pixels) {
  rowHeight_ = std::max(1, pixels);
  rows_->changed();
}

void WTableView::setColumnWidth(int column, const WLength& width) {
  if (column < 0) return;
  // Columns below a newly set one get the default: setting column 3 first makes four entries.
  if (column >= static_cast<int>(columnWidths_.size())) columnWidths_.resize(column + 1, kDefaultColumnWidth);
  columnWidths_[column] = width;
  header_->changed();
  rows_->changed();
}

WLength WTableView::columnWidth(int column) const {
  return column >= 0 && column < static_cast<int>(columnWidths_.size()) ? columnWidths_[column] : kDefaultColumnWidth;
}

void WTableView::setColumnHidden(int column, bool hidden) {
  if (hidden)
    hiddenColumns_.insert(column);
  else
    hiddenColumns_.erase(column);
  header_->changed();
  rows_->changed();
}

bool WTableView::isColumnHidden(int column) const { return hiddenColumns_.count(column) > 0; }

void WTableView::sortByColumn(int column, SortOrder order) {
  if (!model_ || column < 0 || column >= columnCount()) return;
  // Stored before the model sorts, so slots run by its signals read the new column and order. If
  // the model reports a layout change, modelChanged() also drops the selection.
  sortColumn_ = column;
  sortOrder_ = order;
  model_->sort(column, order);
  header_->changed();
}

void WTableView::setSortIndicator(int column, SortOrder order) {
  sortColumn_ = column;
  sortOrder_ = order;
  header_->changed();
}

void WTableView::scrollTo(const WModelIndex& index, ScrollHint hint) {
  if (!model_ || !index.isValid() || index.row() >= rowCount()) return;
  const int rowTop = index.row() * rowHeight_;
  const int viewport = browserViewport_ > 0 ? browserViewport_ : viewportHeight();
  // With EnsureVisible, offset 0, rows of 20 pixels and a viewport of 400, row 50 ends at 1020, so
  // the offset becomes 620 and the row sits at the lower edge. Row 10 is already in view and moves
  // nothing.
  int top = scrollTop_;
  if (hint == ScrollHint::PositionAtTop || rowTop < top)
    top = rowTop;
  else if (rowTop + rowHeight_ > top + viewport)
    top = rowTop + rowHeight_ - viewport;
  // The rows drawn about the row at once; the browser scrolls it into sight below the header,
  // whose height it alone knows, and its scroll event then brings the exact position.
  scrollTop_ = std::max(0, top);
  moveWindow(scrollTop_ / rowHeight_);
  if (WApplication* application = app())
    application->callJavaScriptFunction("webui.showRow", {id(), rowTop, rowHeight_, hint == ScrollHint::PositionAtTop});
}

void WTableView::setSelectionMode(SelectionMode mode) {
  selectionMode_ = mode;
  if (mode == SelectionMode::None) clearSelection();
}

std::vector<WModelIndex> WTableView::selectedIndexes() const {
  std::vector<WModelIndex> result;
  if (!model_) return result;
  for (int row : selectedRows_) result.push_back(model_->index(row, 0));
  return result;
}

bool WTableView::isSelected(const WModelIndex& index) const {
  return index.isValid() && index.model() == model_.get() && selectedRows_.count(index.row()) > 0;
}

void WTableView::select(const WModelIndex& index) {
  if (!index.isValid() || index.model() != model_.get() || selectionMode_ == SelectionMode::None) return;
  if (selectionMode_ == SelectionMode::Single) selectedRows_.clear();
  selectedRows_.insert(index.row());
  rows_->changed();
  selectionChanged_.emit();
}

void WTableView::clearSelection() {
  if (selectedRows_.empty()) return;
  selectedRows_.clear();
  rows_->changed();
  selectionChanged_.emit();
}

// An open editor is stored and closed first, even if the new index is then refused, so there is at
// most one. The rows part holds the new editor from setEditor() on; editor_ only points to it.
void WTableView::edit(const WModelIndex& index) {
  closeEditor(true);
  if (!index.isValid() || index.model() != model_.get() || !isEnabled()) return;
  WItemDelegate* delegate = itemDelegate(index);
  std::unique_ptr<WWidget> editor = delegate->createEditor(index);
  WWidget* opened = editor.get();
  // A delegate may serve several columns or views, so its signal is answered only for the editor
  // opened here.
  editorClose_ = delegate->closeEditor().connect([this, opened](WWidget* which, bool save) {
    if (which == opened && editor_ == opened) closeEditor(save);
  });
  if (auto* interact = dynamic_cast<WInteractWidget*>(editor.get())) {
    interact->enterPressed().connect([this] { closeEditor(true); });
    interact->escapePressed().connect([this] { closeEditor(false); });
    interact->setAttributeValue("data-keystop", "enter escape");  // the editor's own, not its dialog's
  }
  editIndex_ = index;
  editor_ = rows_->setEditor(std::move(editor));
  editor_->setFocus();
}

void WTableView::setDisabled(bool disabled) {
  if (disabled) closeEditor(false);
  WWidget::setDisabled(disabled);
}

// The order keeps this from running twice. The delegate's signal is cut first, the value is read
// while the editor is still in place, and editor_ is reset before setModelData(). That call may
// make the model signal a layout change, and modelChanged() then calls in here again, finds no
// editor and returns.
void WTableView::closeEditor(bool save) {
  if (!editor_) return;
  editorClose_.disconnect();
  WItemDelegate* delegate = itemDelegate(editIndex_);
  std::any state = save ? delegate->editState(editor_, editIndex_) : std::any();
  std::unique_ptr<WWidget> editor = rows_->takeEditor();
  editor_ = nullptr;
  WModelIndex index = editIndex_;
  editIndex_ = WModelIndex();
  rows_->changed();
  if (save) delegate->setModelData(state, model_.get(), index);
}

int WTableView::rowCount() const { return model_ ? model_->rowCount() : 0; }

int WTableView::columnCount() const { return model_ ? model_->columnCount() : 0; }

// An automatic height counts as kDefaultHeight. extraStyle() writes the same figure, so the drawn
// box and the window's size agree.
int WTableView::viewportHeight() const {
  return height().isAuto() ? kDefaultHeight : static_cast<int>(height().value());
}

// The rows the browser shows at once: by the height it reported last (a layout may give the
// view more than its own height), else by the view's height.
int WTableView::visibleRows() const {
  // The extra row is for one cut by an edge: 400 pixels hold 20 rows of 20, but scrolled by 10
  // they show parts of 21.
  return (browserViewport_ > 0 ? browserViewport_ : viewportHeight()) / rowHeight_ + 1;
}

// The viewport and one screen above and below.
int WTableView::windowRows() const { return 3 * visibleRows(); }

int WTableView::renderedRowCount() const { return std::max(0, std::min(rowCount(), first_ + windowRows()) - first_); }

void WTableView::onScroll(const WScrollEvent& event) {
  if (event.viewportHeight() > 0) browserViewport_ = event.viewportHeight();
  scrollTop_ = std::max(0, event.scrollY());
  // The window stays while it covers the visible rows, so small scrolls cost no redraw. With 1000
  // rows of 20 pixels, a viewport of 400 and rows 79 to 141 drawn, top rows 79 to 121 keep it; top
  // row 122 needs row 142 and moves it.
  const int top = std::max(0, event.scrollY() / rowHeight_);
  const int bottom = std::min(rowCount(), top + visibleRows());
  if (top >= first_ && bottom <= first_ + renderedRowCount()) return;
  moveWindow(top);
}

// Starts one screen above topRow, within the model. With 21 visible rows, a window of 63 and 1000
// rows, top row 100 gives 79; top row 990 asks for 969 but gets 937, so the window stays full. A
// model shorter than the window gives 0.
void WTableView::moveWindow(int topRow) {
  first_ = std::max(0, std::min(topRow - visibleRows(), rowCount() - windowRows()));
  rows_->changed();
}

// The range alone is not enough: after an insertion, row 5 of the old drawing still exists but may
// be another row.
bool WTableView::isCurrent(const ItemMouseEvent& event) const {
  return model_ && event.generation == generation_ && event.row >= 0 && event.row < rowCount() && event.column >= 0 &&
         event.column < columnCount();
}

void WTableView::onCellClicked(const ItemMouseEvent& clicked, bool doubleClick) {
  // A row is as wide as the view, its columns may not be: a click on the row beside its cells
  // is a click on the row (its first column) that edits nothing.
  const bool beside = clicked.column < 0 && clicked.row >= 0;
  ItemMouseEvent event = clicked;
  if (beside) event.column = 0;
  if (!isCurrent(event)) return;
  WModelIndex index = model_->index(event.row, event.column);
  if (editor_ && editIndex_ == index) return;  // a click inside the open editor is the editor's own
  if (editor_) closeEditor(true);
  const bool editable = index.flags().test(ItemFlag::Editable);
  if (doubleClick) {
    if (editable && !beside && editTriggers_.test(EditTrigger::DoubleClicked)) edit(index);
    doubleClicked_.emit(index, event.mouse);
    return;
  }
  // Both are read before the steps below can change them. With SelectedClicked, the first click on
  // a row therefore only selects it, and the next one edits.
  const bool wasSelected = selectedRows_.count(event.row) > 0;
  const int generation = generation_;
  if (event.checkBox) itemDelegate(index)->toggleCheck(model_.get(), index);
  selectByClick(event.row, event.mouse);
  clicked_.emit(index, event.mouse);
  // A slot may also have opened an editor itself, which edit() would close again.
  if (!editable || beside || editor_ || generation != generation_) return;  // the slots may have moved the rows
  if (editTriggers_.test(EditTrigger::SingleClicked) ||
      (editTriggers_.test(EditTrigger::SelectedClicked) && wasSelected))
    edit(index);
}

// Needs a model, which both callers check. In Extended mode Shift selects from the anchor and
// leaves it in place: after a click on row 5, Shift on row 2 gives rows 2 to 5, then Shift on row
// 8 gives 5 to 8. Control flips one row and makes it the anchor. Other modes ignore the modifiers
// and select just the clicked row.
void WTableView::selectByClick(int row, const WMouseEvent& mouse) {
  if (selectionMode_ == SelectionMode::None || !model_->index(row, 0).flags().test(ItemFlag::Selectable)) return;
  const bool extended = selectionMode_ == SelectionMode::Extended;
  const int modifiers = mouse.modifiers();
  if (extended && (modifiers & static_cast<int>(KeyboardModifier::Shift)) && anchorRow_ >= 0) {
    selectedRows_.clear();
    for (int r = std::min(anchorRow_, row); r <= std::max(anchorRow_, row); ++r) selectedRows_.insert(r);
  } else if (extended && (modifiers & static_cast<int>(KeyboardModifier::Control))) {
    if (!selectedRows_.erase(row)) selectedRows_.insert(row);
    anchorRow_ = row;
  } else {
    selectedRows_ = {row};
    anchorRow_ = row;
  }
  rows_->changed();
  selectionChanged_.emit();
}

void WTableView::onHeaderClicked(const ItemMouseEvent& event) {
  if (!model_ || event.column < 0 || event.column >= columnCount()) return;
  if (sortingEnabled_) {
    // Only a click on the column already sorted ascending turns to descending; any other click
    // sorts ascending.
    const bool flip = event.column == sortColumn_ && sortOrder_ == SortOrder::Ascending;
    sortByColumn(event.column, flip ? SortOrder::Descending : SortOrder::Ascending);
  }
  // After the view's own sort, so that handlers read the order the click gave.
  headerClicked_.emit(event.column, event.mouse);
}

void WTableView::setAlternatingRowColors(bool enable) {
  if (alternatingRowColors_ == enable) return;
  alternatingRowColors_ = enable;
  rows_->changed();
}

void WTableView::setColumnAlignment(int column, AlignmentFlag alignment) {
  if (column < 0) return;
  if (columnAlignments_.size() <= static_cast<size_t>(column))
    columnAlignments_.resize(static_cast<size_t>(column) + 1, AlignmentFlag::Left);
  columnAlignments_[static_cast<size_t>(column)] = alignment;
  header_->changed();
  rows_->changed();
}

AlignmentFlag WTableView::columnAlignment(int column) const {
  return column >= 0 && static_cast<size_t>(column) < columnAlignments_.size()
             ? columnAlignments_[static_cast<size_t>(column)]
             : AlignmentFlag::Left;
}

void WTableView::setHeaderAlignment(int column, AlignmentFlag alignment) {
  if (column < 0) return;
  // New entries are empty, which differs from Left: headerAlignment() then falls back to the
  // column's alignment.
  if (headerAlignments_.size() <= static_cast<size_t>(column))
    headerAlignments_.resize(static_cast<size_t>(column) + 1);
  headerAlignments_[static_cast<size_t>(column)] = alignment;
  header_->changed();
}

AlignmentFlag WTableView::headerAlignment(int column) const {
  if (column >= 0 && static_cast<size_t>(column) < headerAlignments_.size() &&
      headerAlignments_[static_cast<size_t>(column)])
    return *headerAlignments_[static_cast<size_t>(column)];
  return columnAlignment(column);
}

void WTableView::setHeaderHeight(int pixels) {
  headerHeight_ = std::max(0, pixels);
  header_->changed();
}

std::string WTableView::cellStyle(int column) const { return cellStyle(column, columnAlignment(column)); }

// Header and body cells both take their width from here, and flex:none stops the browser from
// stretching or shrinking them, so columns line up.
std::string WTableView::cellStyle(int column, AlignmentFlag alignment) const {
  std::string style = "width:" + columnWidth(column).cssText() +
                      ";flex:none;overflow:hidden;white-space:nowrap;text-overflow:ellipsis;";
  switch (alignment) {
    case AlignmentFlag::Right:  // kept apart from a left-aligned next column
      return style + "text-align:right;padding-right:8px;";
    case AlignmentFlag::Center:
      return style + "text-align:center;";
    case AlignmentFlag::Justify:
      return style + "text-align:justify;";
    default:
      return style;
  }
}

// Makes the view its own scrolling box, to whose top the sticky header holds. The fixed height is
// what lets the rows overflow and scroll.
std::string WTableView::extraStyle() const {
  return "overflow:auto;position:relative;height:" + pixels(viewportHeight()) + ";";
}

void WTableView::render(std::string& out) const {
  openTag(out, "div");
  header_->render(out);
  rows_->render(out);
  out += "</div>";
}

void WTableView::drawHeader(const ItemViewPart& part, std::string& out) const {
  const std::string height =
      headerHeight_ > 0 ? "height:" + pixels(headerHeight_) + ";line-height:" + pixels(headerHeight_) + ";" : "";
  part.open(out, " class=\"webui-tv-header\" style=\"display:flex;position:sticky;top:0;z-index:1;" + height + "\"");
  for (int c = 0; c < columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    // A header narrower than its text elides it; the tool tip shows it whole.
    const std::string title = escapeHtml(asString(model_->headerData(c)));
    // data-c is the model's column number, so hidden columns leave gaps in the sequence and
    // onHeaderClicked() can use the number as it is.
    out += "<div class=\"webui-tv-hcell\" data-c=\"" + std::to_string(c) + "\" title=\"" + title +
           "\" style=\"position:relative;" + cellStyle(c, headerAlignment(c)) + "\">";
    out += title;
    if (c == sortColumn_) out += sortOrder_ == SortOrder::Ascending ? " &#9650;" : " &#9660;";
    if (columnResizeEnabled_)
      out += "<span class=\"webui-tv-resize\" data-rs=\"" + std::to_string(c) +
             "\" style=\"position:absolute;top:0;right:0;bottom:0;width:6px;cursor:col-resize\"></span>";
    out += "</div>";
  }
  out += "</div>";
}

void WTableView::drawRows(const ItemViewPart& part, std::string& out) const {
  const int count = renderedRowCount();
  const std::string rowStyle = "display:flex;height:" + pixels(rowHeight_) + ";line-height:" + pixels(rowHeight_) + ";";
  part.open(out, " class=\"webui-tv-rows\" data-lg=\"" + std::to_string(generation_) + "\"");
  // The spacers stand in for the rows not drawn. With 1000 rows of 20 pixels and rows 79 to 141
  // drawn, 1580 pixels above, 1260 of rows and 17160 below make up the full 20000.
  out += "<div style=\"height:" + pixels(first_ * rowHeight_) + "\"></div>";
  for (int r = first_; r < first_ + count; ++r) {
    out += "<div class=\"webui-tv-row";
    // Goes by the model's row number, not the place in the window, so a row keeps its shade while
    // scrolling.
    if (alternatingRowColors_ && r % 2 == 1) out += " webui-tv-alt";
    if (selectedRows_.count(r)) out += " table-active";
    out += "\" data-r=\"" + std::to_string(r) + "\" style=\"" + rowStyle + "\">";
    for (int c = 0; c < columnCount(); ++c) {
      if (isColumnHidden(c)) continue;
      WModelIndex index = model_->index(r, c);
      // Class and tool tip come from the model and are escaped below, as a quote in them would end
      // the attribute.
      std::string styleClass = asString(index.data(ItemDataRole::StyleClass));
      std::string toolTip = asString(index.data(ItemDataRole::ToolTip));
      out += "<div class=\"webui-tv-cell" + (styleClass.empty() ? "" : " " + escapeHtml(styleClass)) + "\" data-c=\"" +
             std::to_string(c) + "\" style=\"" + cellStyle(c) + "\"";
      if (!toolTip.empty()) out += " title=\"" + escapeHtml(toolTip) + "\"";
      out += '>';
      // The open editor takes the place of the delegate's drawing, inside the same cell and its
      // width.
      if (editor_ && editIndex_ == index)
        editor_->render(out);
      else
        itemDelegate(index)->renderCell(out, index);
      out += "</div>";
    }
    out += "</div>";
  }
  out += "<div style=\"height:" + pixels((rowCount() - first_ - count) * rowHeight_) + "\"></div>";
  out += "</div>";
}

}  // namespace webui
