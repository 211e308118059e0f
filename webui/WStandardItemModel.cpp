/*
 * Adapts a tree of WStandardItems to the index-based model interface, with root_ owning the
 * top-level table. Each index carries a pointer to the parent item plus a row and column, and
 * itemFromIndex turns that back into an item for the data, flag, insert and remove calls.
 * Structural changes are handed to the item concerned, and the inserted and removed signals then
 * keep the header sections aligned with the top-level table.
 */
#include "WStandardItemModel.h"

#include "ItemValue.h"

namespace webui {

WStandardItemModel::WStandardItemModel(int rows, int columns) : root_(std::make_unique<WStandardItem>(rows, columns)) {
  root_->setModel(this);
  followHeaderSections();
}

// Header sections move with the top-level rows and columns. They are made when the first
// one is set (setHeaderData): a model of 100,000 rows without row headers holds none.
void WStandardItemModel::followHeaderSections() {
  // The returned slot keeps a reference to the header vector passed in, which is a member of this
  // model, so the vector must stay at the same address while the connection exists. An insertion
  // below a valid parent is ignored, since headers belong to the top level alone. With first 1 and
  // last 2, two empty sections go in and the old section 1 becomes section 3.
  auto inserter = [](HeaderData& sections) {
    return [&sections](const WModelIndex& parent, int first, int last) {
      if (!parent.isValid() && !sections.empty())
        sections.insert(sections.begin() + first, static_cast<std::size_t>(last - first + 1), {});
    };
  };
  auto remover = [](HeaderData& sections) {
    return [&sections](const WModelIndex& parent, int first, int last) {
      // `last` is inclusive while erase wants an exclusive end, hence the + 1.
      if (!parent.isValid() && !sections.empty()) sections.erase(sections.begin() + first, sections.begin() + last + 1);
    };
  };
  columnsInserted().connect(inserter(columnHeaders_));
  columnsRemoved().connect(remover(columnHeaders_));
  rowsInserted().connect(inserter(rowHeaders_));
  rowsRemoved().connect(remover(rowHeaders_));
}

void WStandardItemModel::setItem(int row, int column, std::unique_ptr<WStandardItem> item) {
  root_->setChild(row, column, std::move(item));
}

void WStandardItemModel::clear() {
  // The table is emptied through root_ instead of replacing it, so pointers from
  // invisibleRootItem() stay valid.
  root_->removeRows(0, root_->rowCount());
  root_->removeColumns(0, root_->columnCount());
  reset();
}

WStandardItem* WStandardItemModel::itemFromIndex(const WModelIndex& index) const {
  if (!index.isValid()) return root_.get();
  if (index.model() != this) return nullptr;
  // The internal pointer is the parent, not the item itself, so an index can also name a cell that
  // holds no item.
  auto* parent = static_cast<WStandardItem*>(index.internalPointer());
  return parent->child(index.row(), index.column());
}

WModelIndex WStandardItemModel::indexFromItem(const WStandardItem* item) const {
  return item && item->model() == this ? item->index() : WModelIndex();
}

int WStandardItemModel::columnCount(const WModelIndex& parent) const {
  const WStandardItem* item = itemFromIndex(parent);
  return item ? item->columnCount() : 0;
}

int WStandardItemModel::rowCount(const WModelIndex& parent) const {
  const WStandardItem* item = itemFromIndex(parent);
  return item ? item->rowCount() : 0;
}

WModelIndex WStandardItemModel::parent(const WModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return WModelIndex();
  return static_cast<WStandardItem*>(index.internalPointer())->index();
}

WModelIndex WStandardItemModel::index(int row, int column, const WModelIndex& parent) const {
  WStandardItem* parentItem = itemFromIndex(parent);
  if (!parentItem || row < 0 || column < 0 || row >= parentItem->rowCount() || column >= parentItem->columnCount())
    return WModelIndex();
  return createIndex(row, column, parentItem);
}

std::any WStandardItemModel::data(const WModelIndex& index, int role) const {
  // An invalid index is sorted out first, because itemFromIndex would answer it with the root
  // item.
  const WStandardItem* item = index.isValid() ? itemFromIndex(index) : nullptr;
  return item ? item->data(role) : std::any();
}

bool WStandardItemModel::setData(const WModelIndex& index, const std::any& value, int role) {
  if (!index.isValid() || index.model() != this) return false;
  WStandardItem* item = itemFromIndex(index);
  // Index and model were checked above, so null here means an empty cell; it gets a fresh item to
  // hold the value.
  if (!item) {
    auto* parent = static_cast<WStandardItem*>(index.internalPointer());
    parent->setChild(index.row(), index.column(), std::make_unique<WStandardItem>());
    item = parent->child(index.row(), index.column());
  }
  item->setData(value, role);
  return true;
}

WFlags<ItemFlag> WStandardItemModel::flags(const WModelIndex& index) const {
  const WStandardItem* item = index.isValid() ? itemFromIndex(index) : nullptr;
  return item ? item->flags() : WFlags<ItemFlag>();
}

WStandardItemModel::HeaderData& WStandardItemModel::headers(Orientation orientation) {
  return orientation == Orientation::Horizontal ? columnHeaders_ : rowHeaders_;
}

const WStandardItemModel::HeaderData& WStandardItemModel::headers(Orientation orientation) const {
  return orientation == Orientation::Horizontal ? columnHeaders_ : rowHeaders_;
}

std::any WStandardItemModel::headerData(int section, Orientation orientation, int role) const {
  const HeaderData& sections = headers(orientation);
  if (section < 0 || section >= static_cast<int>(sections.size())) return {};
  // setHeaderData passes its role through the same storedRole, so reading and writing agree on the
  // key.
  auto found = sections[section].find(storedRole(role));
  return found == sections[section].end() ? std::any() : found->second;
}

bool WStandardItemModel::setHeaderData(int section, Orientation orientation, const std::any& value, int role) {
  HeaderData& sections = headers(orientation);
  const int count = orientation == Orientation::Horizontal ? root_->columnCount() : root_->rowCount();
  if (section < 0 || section >= count) return false;
  // The first header set creates a section for every existing row or column, not just this one,
  // because the insert and remove slots address sections by position.
  if (sections.empty()) sections.resize(static_cast<std::size_t>(count));
  sections[section][storedRole(role)] = value;
  headerDataChanged().emit(orientation, section, section);
  return true;
}

bool WStandardItemModel::insertRows(int row, int count, const WModelIndex& parent) {
  WStandardItem* item = itemFromIndex(parent);
  if (!item || count <= 0) return false;
  item->insertRows(row, count);
  return true;
}

bool WStandardItemModel::removeRows(int row, int count, const WModelIndex& parent) {
  WStandardItem* item = itemFromIndex(parent);
  // Only the start has to exist: with 5 rows, removing 10 from row 3 takes rows 3 and 4 and
  // answers true.
  if (!item || row < 0 || row >= item->rowCount() || count <= 0) return false;
  item->removeRows(row, count);
  return true;
}

bool WStandardItemModel::insertColumns(int column, int count, const WModelIndex& parent) {
  WStandardItem* item = itemFromIndex(parent);
  if (!item || count <= 0) return false;
  item->insertColumns(column, count);
  return true;
}

bool WStandardItemModel::removeColumns(int column, int count, const WModelIndex& parent) {
  WStandardItem* item = itemFromIndex(parent);
  if (!item || column < 0 || column >= item->columnCount() || count <= 0) return false;
  item->removeColumns(column, count);
  return true;
}

// Starting at root_ sorts nested tables too, not just the top-level rows.
void WStandardItemModel::sort(int column, SortOrder order) { root_->sortChildren(column, order); }

}  // namespace webui
