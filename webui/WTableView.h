#pragma once
// A view of a table model, as Wt's WTableView. Rows have a fixed height and only the
// rows of the viewport plus one screen above and below are drawn; spacers keep the
// scrollbar's size, and the browser's scroll events move the drawn window. Model
// changes only mark the rows for drawing, so each reply draws them once.

#include "JSignal.h"
#include "Signal.h"
#include "WAbstractItemModel.h"
#include "WFlags.h"
#include "WGlobal.h"
#include "WItemDelegate.h"
#include "WItemSelectionModel.h"
#include "WScrollEvent.h"
#include "WWidget.h"
#include "web/ItemViewPart.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace webui {

class WTableView : public WWidget {
 public:
  WTableView();
  ~WTableView() override;

  void setModel(std::shared_ptr<WAbstractItemModel> model);
  const std::shared_ptr<WAbstractItemModel>& model() const { return model_; }
  void setItemDelegate(std::shared_ptr<WItemDelegate> delegate);
  const std::shared_ptr<WItemDelegate>& itemDelegate() const { return delegate_; }
  // A delegate for one column's cells in place of the view's own; null gives the column back
  // to the view's delegate.
  void setItemDelegateForColumn(int column, std::shared_ptr<WItemDelegate> delegate);
  std::shared_ptr<WItemDelegate> itemDelegateForColumn(int column) const;
  // The delegate that draws and edits the cells of the index's column.
  WItemDelegate* itemDelegate(const WModelIndex& index) const;

  void setRowHeight(int pixels);
  int rowHeight() const { return rowHeight_; }
  void setColumnWidth(int column, const WLength& width);
  WLength columnWidth(int column) const;
  // Header edges drag to resize columns (on by default); each resize is reported.
  void setColumnResizeEnabled(bool enabled);
  bool isColumnResizeEnabled() const { return columnResizeEnabled_; }
  // Every second row drawn in a shade ("webui-tv-alt"), as Wt's alternating row colours.
  void setAlternatingRowColors(bool enable);
  bool alternatingRowColors() const { return alternatingRowColors_; }
  // The horizontal alignment of a column's header and cells (Left, Center, Right; left by default).
  void setColumnAlignment(int column, AlignmentFlag alignment);
  AlignmentFlag columnAlignment(int column) const;
  // The alignment of a column's header alone, in place of the column's.
  void setHeaderAlignment(int column, AlignmentFlag alignment);
  AlignmentFlag headerAlignment(int column) const;
  // The header row's height in pixels (0, the default: as high as its text).
  void setHeaderHeight(int pixels);
  int headerHeight() const { return headerHeight_; }
  void setColumnHidden(int column, bool hidden);
  bool isColumnHidden(int column) const;
  void setSortingEnabled(bool enabled) { sortingEnabled_ = enabled; }
  bool isSortingEnabled() const { return sortingEnabled_; }
  void sortByColumn(int column, SortOrder order);
  // Shows the column's header with the order's arrow, leaving the rows as they are (a screen
  // that sorts them itself, as with sorting disabled).
  void setSortIndicator(int column, SortOrder order);
  int sortColumn() const { return sortColumn_; }
  SortOrder sortOrder() const { return sortOrder_; }

  void setSelectionMode(SelectionMode mode);
  SelectionMode selectionMode() const { return selectionMode_; }
  // Selected rows, as indexes of their first column, in row order.
  std::vector<WModelIndex> selectedIndexes() const;
  bool isSelected(const WModelIndex& index) const;
  void select(const WModelIndex& index);
  void clearSelection();
  WItemSelectionModel* selectionModel() const { return selectionModel_.get(); }

  // Rows drag as the model's mimeType(); the drop's source is selectionModel(), and a
  // dragged row that is not selected is selected first.
  void setDragEnabled(bool enabled);
  bool isDragEnabled() const { return dragEnabled_; }

  // What opens the editor of an editable cell (a double click unless set otherwise).
  void setEditTriggers(WFlags<EditTrigger> triggers) { editTriggers_ = triggers; }
  WFlags<EditTrigger> editTriggers() const { return editTriggers_; }
  // Disabling closes an open editor without storing it.
  void setDisabled(bool disabled) override;
  // Opens the cell's editor; nothing while the view is disabled.
  void edit(const WModelIndex& index);
  void closeEditor(bool save = true);
  bool isEditing() const { return editor_ != nullptr; }

  // Scrolls the browser's view, and the drawn window with it, so that the index's row shows:
  // EnsureVisible moves as little as needed, PositionAtTop puts the row first.
  void scrollTo(const WModelIndex& index, ScrollHint hint = ScrollHint::EnsureVisible);
  // The scroll offset of the rows in pixels, as last reported or set.
  int scrollTop() const { return scrollTop_; }

  // The first row the window draws and how many.
  int firstRenderedRow() const { return first_; }
  int renderedRowCount() const;

  Signal<WModelIndex, WMouseEvent>& clicked() { return clicked_; }
  Signal<WModelIndex, WMouseEvent>& doubleClicked() { return doubleClicked_; }
  Signal<>& selectionChanged() { return selectionChanged_; }
  // (column, mouse) on a click on a column's header, with sorting on or off; with sorting on,
  // after the view has sorted by the click (sortColumn() and sortOrder() tell the new order).
  Signal<int, WMouseEvent>& headerClicked() { return headerClicked_; }
  // (column, new width) after the user dragged a header edge.
  Signal<int, WLength>& columnResized() { return columnResized_; }
  EventSignal<WScrollEvent>& scrolled() { return eventSignal<WScrollEvent>("scroll", "scroll delay:100ms"); }

  void render(std::string& out) const override;

 protected:
  // A disabled view is drawn greyed ("webui-tv-disabled") and takes no clicks or edits.
  std::string themeClasses() const override { return isDisabled() ? "webui-tv-disabled" : ""; }
  std::string extraStyle() const override;
  WObject* dragSourceObject(int row, int generation) override;

 private:
  int rowCount() const;
  int columnCount() const;
  int viewportHeight() const;
  int visibleRows() const;
  int windowRows() const;
  void followModel();
  void modelChanged(bool layout);
  void onScroll(const WScrollEvent& event);
  void moveWindow(int topRow);
  void onCellClicked(const ItemMouseEvent& event, bool doubleClick);
  void onHeaderClicked(const ItemMouseEvent& event);
  void onColumnResize(int column, int width);
  void updateDragSource();
  void selectByClick(int row, const WMouseEvent& mouse);
  bool isCurrent(const ItemMouseEvent& event) const;
  void drawHeader(const ItemViewPart& part, std::string& out) const;
  void drawRows(const ItemViewPart& part, std::string& out) const;
  std::string cellStyle(int column) const;
  std::string cellStyle(int column, AlignmentFlag alignment) const;

  std::shared_ptr<WAbstractItemModel> model_;
  std::shared_ptr<WItemDelegate> delegate_;
  std::map<int, std::shared_ptr<WItemDelegate>> columnDelegates_;
  WFlags<EditTrigger> editTriggers_ = EditTrigger::DoubleClicked;
  boost::signals2::scoped_connection editorClose_;  // the open editor's delegate asking to close it
  std::vector<boost::signals2::scoped_connection> modelConnections_;
  ItemViewPart* header_ = nullptr;
  ItemViewPart* rows_ = nullptr;
  int rowHeight_ = 20;
  int browserViewport_ = 0;
  int scrollTop_ = 0;  // the height the browser last reported for the rows' viewport
  std::vector<WLength> columnWidths_;
  std::set<int> hiddenColumns_;
  std::vector<AlignmentFlag> columnAlignments_;
  std::vector<std::optional<AlignmentFlag>> headerAlignments_;
  int headerHeight_ = 0;
  bool alternatingRowColors_ = false;
  bool sortingEnabled_ = true;
  bool columnResizeEnabled_ = true;
  bool dragEnabled_ = false;
  int sortColumn_ = -1;
  SortOrder sortOrder_ = SortOrder::Ascending;
  SelectionMode selectionMode_ = SelectionMode::None;
  std::set<int> selectedRows_;
  int anchorRow_ = -1;
  int first_ = 0;
  int generation_ = 0;  // bumped when rows move; events drawn in another one are dropped
  WWidget* editor_ = nullptr;
  WModelIndex editIndex_;
  Signal<WModelIndex, WMouseEvent> clicked_;
  Signal<WModelIndex, WMouseEvent> doubleClicked_;
  Signal<> selectionChanged_;
  Signal<int, WMouseEvent> headerClicked_;
  Signal<int, WLength> columnResized_;
  JSignal<int, int> columnResize_;
  std::unique_ptr<WItemSelectionModel> selectionModel_;
};

}  // namespace webui
