/*
 * Holds a tree of items, each with its own data by role and a grid of child cells stored row after
 * row in one vector. The methods that change the grid also keep the parent, row and column of the
 * children in step with their places. If the tree has a model, changes are announced to it through
 * begin and end calls or signals. Display data has its own slot, and the rest lives in a MoreData
 * made on first need. An empty cell is a null pointer, so loops over cells must test for it.
 */
#include "WStandardItem.h"

#include "ItemValue.h"
#include "WException.h"
#include "WStandardItemModel.h"

#include <algorithm>
#include <iterator>

namespace webui {

WStandardItem::WStandardItem(const std::string& text) { setText(text); }

WStandardItem::WStandardItem(const std::string& iconUri, const std::string& text) {
  setIcon(iconUri);
  setText(text);
}

// Columns go first: with 2 rows and 0 columns, setRowCount() then adds the one column it needs,
// while the other order would remove that column and the rows with it.
WStandardItem::WStandardItem(int rows, int columns) {
  setColumnCount(columns);
  setRowCount(rows);
}

std::string WStandardItem::text() const { return asString(data(ItemDataRole::Display)); }

std::string WStandardItem::stringData(int role) const { return asString(data(role)); }

// The role may hold a CheckState or a bool. The pointer form of any_cast gives null for another
// type or no value, and both cases end as Unchecked.
CheckState WStandardItem::checkState() const {
  std::any value = data(ItemDataRole::CheckState);
  if (const CheckState* state = std::any_cast<CheckState>(&value)) return *state;
  if (const bool* checked = std::any_cast<bool>(&value)) return *checked ? CheckState::Checked : CheckState::Unchecked;
  return CheckState::Unchecked;
}

void WStandardItem::setCheckable(bool checkable) {
  setFlag(ItemFlag::UserCheckable, checkable);
  if (checkable && !hasData(ItemDataRole::CheckState)) setCheckState(CheckState::Unchecked);
}

void WStandardItem::setFlags(WFlags<ItemFlag> flags) {
  if (flags == this->flags()) return;
  more().flags = flags;
  emitChanged();
}

void WStandardItem::setFlag(ItemFlag flag, bool on) {
  WFlags<ItemFlag> changed = flags();
  setFlags(changed.set(flag, on));
}

// storedRole() gives the key a role is kept under. Display goes to its own slot, the others to a
// list searched in order, where an existing entry is overwritten so that a role occurs once.
void WStandardItem::setData(const std::any& value, int role) {
  const int stored = storedRole(role);
  if (stored == ItemDataRole::Display) {
    display_.set(value);
  } else {
    auto& roles = more().roles;
    auto found =
        std::find_if(roles.begin(), roles.end(), [stored](const auto& entry) { return entry.first == stored; });
    if (found != roles.end())
      found->second = value;
    else
      roles.emplace_back(stored, value);
  }
  // allData() hands out a cached map; once built, it has to follow each write or it would show old
  // values.
  if (more_ && more_->all) (*more_->all)[stored] = value;
  emitChanged();
}

const std::any* WStandardItem::otherData(int role) const {
  if (!more_) return nullptr;
  for (const auto& [stored, value] : more_->roles)
    if (stored == role) return &value;
  return nullptr;
}

bool WStandardItem::hasData(int role) const {
  const int stored = storedRole(role);
  if (stored == ItemDataRole::Display) return display_.hasValue();
  return otherData(stored) != nullptr;
}

std::any WStandardItem::data(int role) const {
  const int stored = storedRole(role);
  if (stored != ItemDataRole::Display) {
    const std::any* value = otherData(stored);
    return value ? *value : std::any();
  }
  return display_.value();
}

// Built on first use, also from const methods. cell() and moveRowCells() use more_ without this
// call, so they need a grid that already exists.
WStandardItem::MoreData& WStandardItem::more() const {
  if (!more_) more_ = std::make_unique<MoreData>();
  return *more_;
}

// Finds the cell by row, then column: with 3 columns, row 2, column 1 is cell 2 * 3 + 1 = 7. The
// position must lie inside the grid, as nothing is checked here.
std::unique_ptr<WStandardItem>& WStandardItem::cell(int row, int column) const {
  return more_->cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(more_->columnCount) +
                      static_cast<std::size_t>(column)];
}

// Leaves null pointers in the row it empties, so the caller erases that row or replaces the whole
// vector afterwards.
void WStandardItem::moveRowCells(int row, Items& to) const {
  auto begin = more_->cells.begin() + static_cast<std::ptrdiff_t>(row) * more_->columnCount;
  std::move(begin, begin + more_->columnCount, std::back_inserter(to));
}

const std::map<int, std::any>& WStandardItem::allData() const {
  more();
  if (!more_->all) {
    more_->all = std::make_unique<std::map<int, std::any>>(more_->roles.begin(), more_->roles.end());
    if (hasData(ItemDataRole::Display)) (*more_->all)[ItemDataRole::Display] = data(ItemDataRole::Display);
  }
  return *more_->all;
}

// An item without a model or a parent has no index to report, so its changes stay silent.
void WStandardItem::emitChanged() {
  WStandardItemModel* const owner = model();
  if (!owner || !parent_) return;
  WModelIndex self = index();
  owner->dataChanged().emit(self, self);
  owner->itemChanged().emit(this);
}

void WStandardItem::setRowCount(int rows) {
  if (rows > rowCount())
    insertRows(rowCount(), rows - rowCount());
  else if (rows < rowCount())
    removeRows(rows, rowCount() - rows);
}

void WStandardItem::setColumnCount(int columns) {
  if (columns > columnCount())
    insertColumns(columnCount(), columns - columnCount());
  else if (columns < columnCount())
    removeColumns(columns, columnCount() - columns);
}

void WStandardItem::appendRow(std::unique_ptr<WStandardItem> item) { insertRow(rowCount(), std::move(item)); }

void WStandardItem::insertRow(int row, std::unique_ptr<WStandardItem> item) {
  Items items;
  items.push_back(std::move(item));
  insertRow(row, std::move(items));
}

void WStandardItem::insertRow(int row, Items items) {
  std::vector<Row> rows;
  rows.push_back(std::move(items));
  insertRowList(row, std::move(rows));
}

void WStandardItem::insertRows(int row, Items items) {
  std::vector<Row> rows;
  for (auto& item : items) {
    rows.emplace_back();
    rows.back().push_back(std::move(item));
  }
  insertRowList(row, std::move(rows));
}

void WStandardItem::insertRows(int row, int count) {
  if (count <= 0) return;
  // Rows need at least one column to have cells, so an empty grid gets its first column here.
  if (columnCount() == 0) insertColumns(0, 1);
  std::vector<Row> rows(static_cast<std::size_t>(count));
  for (Row& cells : rows) cells = emptyCells(columnCount());
  insertRowList(row, std::move(rows));
}

WStandardItem::Items WStandardItem::emptyCells(int count) {
  Items cells;
  for (int c = 0; c < count; ++c) cells.push_back(std::make_unique<WStandardItem>());
  return cells;
}

// A position equal to the size is valid and means append: with size 3, 3 passes and 4 throws.
void WStandardItem::checkInsertPosition(const char* what, int at, int size) {
  if (at >= 0 && at <= size) return;
  throw WException(std::string(what) + ": position " + std::to_string(at) + " is outside 0.." + std::to_string(size));
}

void WStandardItem::insertRowList(int row, std::vector<Row> rows) {
  WStandardItemModel* const owner = model();
  checkInsertPosition("insertRows", row, rowCount());
  if (rows.empty()) return;
  std::size_t width = 1;
  for (const Row& r : rows) width = std::max(width, r.size());
  // Widens the grid before beginInsertRows(), so the column insert is a complete change of its own
  // and not nested in the row insert.
  if (static_cast<int>(width) > columnCount()) insertColumns(columnCount(), static_cast<int>(width) - columnCount());
  const int count = static_cast<int>(rows.size());
  if (owner) owner->beginInsertRows(index(), row, row + count - 1);
  MoreData& own = more();
  Items block;
  block.reserve(rows.size() * static_cast<std::size_t>(own.columnCount));
  for (Row& r : rows) {
    // Pads a short row with null cells, which keeps row * columnCount correct: with 2 columns, a
    // single item for row 1 becomes two cells at offset 2.
    r.resize(static_cast<std::size_t>(own.columnCount));
    std::move(r.begin(), r.end(), std::back_inserter(block));
  }
  own.cells.insert(own.cells.begin() + static_cast<std::ptrdiff_t>(row) * own.columnCount,
                   std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
  own.rowCount += count;
  for (int r = row; r < row + count; ++r)
    for (int c = 0; c < own.columnCount; ++c)
      if (cell(r, c)) adopt(*cell(r, c), r, c);
  // The rows pushed down must learn their new number, since index() reads row_ and does not
  // search.
  renumberRows(row + count);
  if (owner) owner->endInsertRows();
}

// Items beyond the present rows go into new rows that hold only this column.
void WStandardItem::insertColumn(int column, Items items) {
  checkInsertPosition("insertColumn", column, columnCount());
  std::vector<Row> extraRows;
  // With 2 rows, 3 columns and 4 items, items 2 and 3 go into extra rows of 4 cells. The first two
  // fill the new column, then the extra rows are appended, already as wide as the grown grid.
  for (std::size_t r = static_cast<std::size_t>(rowCount()); r < items.size(); ++r) {
    extraRows.emplace_back(static_cast<std::size_t>(columnCount() + 1));
    extraRows.back()[column] = std::move(items[r]);
  }
  items.resize(std::min(items.size(), static_cast<std::size_t>(rowCount())));
  Items cells(static_cast<std::size_t>(rowCount()));
  std::move(items.begin(), items.end(), cells.begin());
  insertColumnCells(column, 1, [&cells](std::size_t r, int) { return std::move(cells[r]); });
  if (!extraRows.empty()) insertRowList(rowCount(), std::move(extraRows));
}

void WStandardItem::insertColumns(int column, int count) {
  insertColumnCells(column, count, [](std::size_t, int) { return std::make_unique<WStandardItem>(); });
}

// Rebuilds the vector in one pass instead of shifting it for every row. One column at 1 turns A0
// B0 A1 B1 into A0 N0 B0 A1 N1 B1. own.columnCount must stay old until the cells are moved, since
// it locates the rows.
void WStandardItem::insertColumnCells(int column, int count, const CellMaker& makeCell) {
  WStandardItemModel* const owner = model();
  checkInsertPosition("insertColumns", column, columnCount());
  if (count <= 0) return;
  if (owner) owner->beginInsertColumns(index(), column, column + count - 1);
  MoreData& own = more();
  Items cells;
  cells.reserve(static_cast<std::size_t>(own.rowCount) * static_cast<std::size_t>(own.columnCount + count));
  for (int r = 0; r < own.rowCount; ++r) {
    auto begin = own.cells.begin() + static_cast<std::ptrdiff_t>(r) * own.columnCount;
    std::move(begin, begin + column, std::back_inserter(cells));
    for (int c = 0; c < count; ++c) cells.push_back(makeCell(static_cast<std::size_t>(r), c));
    std::move(begin + column, begin + own.columnCount, std::back_inserter(cells));
  }
  own.cells = std::move(cells);
  own.columnCount += count;
  for (int r = 0; r < own.rowCount; ++r)
    for (int c = column; c < column + count; ++c)
      if (cell(r, c)) adopt(*cell(r, c), r, c);
  renumberColumns(column);
  if (owner) owner->endInsertColumns();
}

// Grows the grid when the place lies outside it. An item already there is destroyed, and a null
// item empties the cell.
void WStandardItem::setChild(int row, int column, std::unique_ptr<WStandardItem> item) {
  WStandardItemModel* const owner = model();
  if (row < 0 || column < 0) return;
  if (column >= columnCount()) setColumnCount(column + 1);
  if (row >= rowCount()) setRowCount(row + 1);
  if (item) adopt(*item, row, column);
  cell(row, column) = std::move(item);
  if (owner) {
    WModelIndex cell = owner->index(row, column, index());
    owner->dataChanged().emit(cell, cell);
  }
}

WStandardItem* WStandardItem::child(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  return cell(row, column).get();
}

// Leaves an empty cell behind; the grid keeps its size, unlike with takeRow() and takeColumn().
std::unique_ptr<WStandardItem> WStandardItem::takeChild(int row, int column) {
  WStandardItemModel* const owner = model();
  if (!child(row, column)) return nullptr;
  std::unique_ptr<WStandardItem> taken = std::move(cell(row, column));
  detach(taken.get());
  if (owner) {
    WModelIndex cell = owner->index(row, column, index());
    owner->dataChanged().emit(cell, cell);
  }
  return taken;
}

WStandardItem::Items WStandardItem::takeRow(int row) {
  WStandardItemModel* const owner = model();
  if (row < 0 || row >= rowCount()) return {};
  if (owner) owner->beginRemoveRows(index(), row, row);
  Items taken;
  moveRowCells(row, taken);
  auto begin = more_->cells.begin() + static_cast<std::ptrdiff_t>(row) * more_->columnCount;
  more_->cells.erase(begin, begin + more_->columnCount);
  --more_->rowCount;
  renumberRows(row);
  for (auto& item : taken) detach(item.get());
  if (owner) owner->endRemoveRows();
  return taken;
}

WStandardItem::Items WStandardItem::takeColumn(int column) {
  WStandardItemModel* const owner = model();
  if (column < 0 || column >= columnCount()) return {};
  if (owner) owner->beginRemoveColumns(index(), column, column);
  Items taken;
  for (int r = 0; r < rowCount(); ++r) {
    taken.push_back(std::move(cell(r, column)));
    detach(taken.back().get());
  }
  eraseColumns(column, 1);
  renumberColumns(column);
  if (owner) owner->endRemoveColumns();
  return taken;
}

// Drops the cells inside the range. With 4 columns and columns 1 and 2 removed, cell 5 has column
// 5 % 4 = 1 and goes, cell 7 has column 3 and stays. columnCount shrinks last because the modulo
// needs the old width.
void WStandardItem::eraseColumns(int column, int count) {
  MoreData& own = *more_;
  Items kept;
  kept.reserve(static_cast<std::size_t>(own.rowCount) * static_cast<std::size_t>(own.columnCount - count));
  for (std::size_t i = 0; i < own.cells.size(); ++i) {
    const int c = static_cast<int>(i % static_cast<std::size_t>(own.columnCount));
    if (c < column || c >= column + count) kept.push_back(std::move(own.cells[i]));
  }
  own.cells = std::move(kept);
  own.columnCount -= count;
}

// A range past the end removes the rows that exist.
void WStandardItem::removeRows(int row, int count) {
  WStandardItemModel* const owner = model();
  // With 8 rows, removing 10 from row 5 gives min(10, 3) = 3. A row at or past the end gives zero
  // or less, and nothing happens.
  count = std::min(count, rowCount() - row);
  if (row < 0 || count <= 0) return;
  if (owner) owner->beginRemoveRows(index(), row, row + count - 1);
  auto begin = more_->cells.begin() + static_cast<std::ptrdiff_t>(row) * more_->columnCount;
  more_->cells.erase(begin, begin + static_cast<std::ptrdiff_t>(count) * more_->columnCount);
  more_->rowCount -= count;
  renumberRows(row);
  if (owner) owner->endRemoveRows();
}

// Rows without any column are no rows, so removing the last column removes them too.
void WStandardItem::removeColumns(int column, int count) {
  WStandardItemModel* const owner = model();
  count = std::min(count, columnCount() - column);
  if (column < 0 || count <= 0) return;
  if (owner) owner->beginRemoveColumns(index(), column, column + count - 1);
  eraseColumns(column, count);
  renumberColumns(column);
  if (owner) owner->endRemoveColumns();
  // Runs after endRemoveColumns(), so the model hears of two separate removals.
  if (columnCount() == 0) removeRows(0, rowCount());
}

// The root gets an invalid index, which the insert and remove methods pass to the model as the
// parent of top-level rows.
WModelIndex WStandardItem::index() const {
  WStandardItemModel* const owner = model();
  if (!owner || !parent_) return WModelIndex();
  return owner->createIndex(row_, column_, parent_);
}

// One pair of layout signals wraps the whole recursion, however many levels are sorted. Without a
// model, Display is the sort key.
void WStandardItem::sortChildren(int column, SortOrder order) {
  WStandardItemModel* const owner = model();
  const int role = owner ? owner->sortRole() : ItemDataRole::Display;
  if (owner) owner->layoutAboutToBeChanged().emit();
  sortRecursively(column, order, role);
  if (owner) owner->layoutChanged().emit();
}

void WStandardItem::sortRecursively(int column, SortOrder order, int role) {
  if (column < 0 || column >= columnCount()) return;
  // Each row's key is read once, not on every comparison: data() gives a copy.
  std::vector<std::pair<std::any, int>> keyed;
  keyed.reserve(static_cast<std::size_t>(rowCount()));
  for (int r = 0; r < rowCount(); ++r)
    keyed.emplace_back(cell(r, column) ? cell(r, column)->data(role) : std::any(), r);
  // Descending order tests c > 0 instead of reversing the result, so rows with equal keys keep
  // their order in both directions.
  std::stable_sort(keyed.begin(), keyed.end(), [order](const auto& a, const auto& b) {
    const int c = compareItemValues(a.first, b.first);
    return order == SortOrder::Ascending ? c < 0 : c > 0;
  });
  Items sorted;
  sorted.reserve(more_->cells.size());
  // The row numbers in keyed refer to the old grid, so the rows are moved out in sorted order
  // before the vector is replaced: keys b, a, c take rows 1, 0, 2.
  for (const auto& entry : keyed) moveRowCells(entry.second, sorted);
  more_->cells = std::move(sorted);
  renumberRows(0);
  for (auto& item : more_->cells)
    if (item) item->sortRecursively(column, order, role);
}

// Sets the back links only; putting the item into its cell is up to the caller.
void WStandardItem::adopt(WStandardItem& child, int row, int column) {
  child.parent_ = this;
  child.row_ = row;
  child.column_ = column;
}

void WStandardItem::setModel(WStandardItemModel* model) { more().model = model; }

// Only the root knows its model, so that adopting a subtree needs no walk over it.
WStandardItemModel* WStandardItem::model() const {
  const WStandardItem* top = this;
  while (top->parent_) top = top->parent_;
  return top->more_ ? top->more_->model : nullptr;
}

// Row and column -1 mark an item outside a grid. With no parent it is the root of its own subtree,
// and its children keep their links.
void WStandardItem::detach(WStandardItem* item) {
  if (!item) return;
  item->parent_ = nullptr;
  item->row_ = -1;
  item->column_ = -1;
}

void WStandardItem::renumberRows(int from) {
  for (int r = from; r < rowCount(); ++r)
    for (int c = 0; c < columnCount(); ++c)
      if (cell(r, c)) cell(r, c)->row_ = r;
}

// Starts at the first column that may have moved, as those left of it keep their number.
void WStandardItem::renumberColumns(int from) {
  for (int r = 0; r < rowCount(); ++r)
    for (int c = from; c < columnCount(); ++c)
      if (cell(r, c)) cell(r, c)->column_ = c;
}

}  // namespace webui
