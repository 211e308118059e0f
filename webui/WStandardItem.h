#pragma once
// One item of a WStandardItemModel, as Wt's WStandardItem: data by role, flags, and a
// table of child items (rows × columns) for trees. Changes made while the item is in a
// model are announced through the model's signals.

#include "CompactValue.h"
#include "WFlags.h"
#include "WGlobal.h"
#include "WModelIndex.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace webui {

class WStandardItemModel;

class WStandardItem {
 public:
  using Items = std::vector<std::unique_ptr<WStandardItem>>;

  WStandardItem() = default;
  explicit WStandardItem(const std::string& text);
  WStandardItem(const std::string& iconUri, const std::string& text);
  WStandardItem(int rows, int columns = 1);
  virtual ~WStandardItem() = default;
  WStandardItem(const WStandardItem&) = delete;
  WStandardItem& operator=(const WStandardItem&) = delete;

  void setText(const std::string& text) { setData(text, ItemDataRole::Display); }
  std::string text() const;
  void setIcon(const std::string& uri) { setData(uri, ItemDataRole::Decoration); }
  std::string icon() const { return stringData(ItemDataRole::Decoration); }
  void setStyleClass(const std::string& styleClass) { setData(styleClass, ItemDataRole::StyleClass); }
  std::string styleClass() const { return stringData(ItemDataRole::StyleClass); }
  void setToolTip(const std::string& toolTip) { setData(toolTip, ItemDataRole::ToolTip); }
  std::string toolTip() const { return stringData(ItemDataRole::ToolTip); }

  void setCheckable(bool checkable);
  bool isCheckable() const { return flags().test(ItemFlag::UserCheckable); }
  void setTristate(bool tristate) { setFlag(ItemFlag::Tristate, tristate); }
  bool isTristate() const { return flags().test(ItemFlag::Tristate); }
  void setChecked(bool checked) { setCheckState(checked ? CheckState::Checked : CheckState::Unchecked); }
  bool isChecked() const { return checkState() == CheckState::Checked; }
  void setCheckState(CheckState state) { setData(state, ItemDataRole::CheckState); }
  CheckState checkState() const;

  void setFlags(WFlags<ItemFlag> flags);
  WFlags<ItemFlag> flags() const { return more_ ? more_->flags : WFlags<ItemFlag>(ItemFlag::Selectable); }
  void setSelectable(bool on) { setFlag(ItemFlag::Selectable, on); }
  bool isSelectable() const { return flags().test(ItemFlag::Selectable); }
  void setEditable(bool on) { setFlag(ItemFlag::Editable, on); }
  bool isEditable() const { return flags().test(ItemFlag::Editable); }
  void setDragEnabled(bool on) { setFlag(ItemFlag::DragEnabled, on); }
  bool isDragEnabled() const { return flags().test(ItemFlag::DragEnabled); }
  void setDropEnabled(bool on) { setFlag(ItemFlag::DropEnabled, on); }
  bool isDropEnabled() const { return flags().test(ItemFlag::DropEnabled); }

  // The edit role is the display role, as in Wt.
  virtual void setData(const std::any& value, int role = ItemDataRole::User);
  virtual std::any data(int role = ItemDataRole::User) const;
  // Every role's value; the map stays where it is and follows later changes.
  const std::map<int, std::any>& allData() const;

  bool hasChildren() const { return rowCount() > 0; }
  int rowCount() const { return more_ ? more_->rowCount : 0; }
  int columnCount() const { return more_ ? more_->columnCount : 0; }
  void setRowCount(int rows);
  void setColumnCount(int columns);

  void appendRow(std::unique_ptr<WStandardItem> item);
  void appendRow(Items items) { insertRow(rowCount(), std::move(items)); }
  void insertRow(int row, std::unique_ptr<WStandardItem> item);
  void insertRow(int row, Items items);
  // One item per new row, in column 0.
  void insertRows(int row, Items items);
  // Inserting at a position past the end throws WException. Rows and columns inserted
  // by count hold an empty item in every new cell.
  void insertRows(int row, int count);
  // The items go down the new column; the row count grows to hold them all.
  void appendColumn(Items items) { insertColumn(columnCount(), std::move(items)); }
  void insertColumn(int column, Items items);
  void insertColumns(int column, int count);

  void setChild(int row, int column, std::unique_ptr<WStandardItem> item);
  void setChild(int row, std::unique_ptr<WStandardItem> item) { setChild(row, 0, std::move(item)); }
  WStandardItem* child(int row, int column = 0) const;
  std::unique_ptr<WStandardItem> takeChild(int row, int column = 0);
  Items takeRow(int row);
  Items takeColumn(int column);
  // A range that runs past the end removes what exists; removing every column leaves
  // no rows.
  void removeRows(int row, int count);
  void removeRow(int row) { removeRows(row, 1); }
  void removeColumns(int column, int count);
  void removeColumn(int column) { removeColumns(column, 1); }

  WStandardItemModel* model() const;
  WStandardItem* parent() const { return parent_; }
  int row() const { return row_; }
  int column() const { return column_; }
  WModelIndex index() const;

  // Sorts the children, and theirs, by the given column (stable).
  virtual void sortChildren(int column, SortOrder order);

 private:
  friend class WStandardItemModel;
  using Row = std::vector<std::unique_ptr<WStandardItem>>;
  // The item for a new cell: (row, offset into the new columns).
  using CellMaker = std::function<std::unique_ptr<WStandardItem>(std::size_t, int)>;

  static Items emptyCells(int count);
  static void checkInsertPosition(const char* what, int at, int size);

  // What few items have: roles besides the display role, allData()'s map once it was
  // asked for, flags other than the default, children. The children are one table, row
  // after row, without a vector per row.
  struct MoreData {
    std::vector<std::pair<int, std::any>> roles;
    std::unique_ptr<std::map<int, std::any>> all;
    WFlags<ItemFlag> flags = ItemFlag::Selectable;
    WStandardItemModel* model = nullptr;  // set on a model's root item only
    int columnCount = 0;
    int rowCount = 0;
    Items cells;
  };

  MoreData& more() const;
  // The place of an existing cell.
  std::unique_ptr<WStandardItem>& cell(int row, int column) const;
  // Moves a row's cells to the end of `to`.
  void moveRowCells(int row, Items& to) const;
  void eraseColumns(int column, int count);

  std::string stringData(int role) const;
  bool hasData(int role) const;
  const std::any* otherData(int role) const;
  void setFlag(ItemFlag flag, bool on);
  void emitChanged();
  void insertRowList(int row, std::vector<Row> rows);
  void insertColumnCells(int column, int count, const CellMaker& makeCell);
  void adopt(WStandardItem& child, int row, int column);
  void setModel(WStandardItemModel* model);
  static void detach(WStandardItem* item);
  void renumberRows(int from);
  void renumberColumns(int from);
  void sortRecursively(int column, SortOrder order, int role);

  WStandardItem* parent_ = nullptr;
  int row_ = -1;
  int column_ = -1;
  // The display role's value, which nearly every item has, held in the item (a short
  // text without allocation); none while unset. Everything else waits in more_, made when
  // first needed: a table of 100,000 rows holds 300,000 items, nearly all of them leaves
  // with default flags.
  CompactValue display_;
  mutable std::unique_ptr<MoreData> more_;
};

}  // namespace webui
