/*
 * Supplies defaults for a read-only model, where edits are refused with false and headers are
 * empty, and the signalling around structural changes. A subclass calls a begin method, changes
 * its data, then calls the matching end method. The range given at the start is kept in between,
 * so both signals carry the same numbers.
 */
#include "WAbstractItemModel.h"

namespace webui {

WFlags<ItemFlag> WAbstractItemModel::flags(const WModelIndex&) const { return ItemFlag::Selectable; }

bool WAbstractItemModel::hasChildren(const WModelIndex& index) const {
  // Needs both counts above zero: rows without columns give no child that could be addressed.
  return rowCount(index) > 0 && columnCount(index) > 0;
}

bool WAbstractItemModel::hasIndex(int row, int column, const WModelIndex& parent) const {
  // Signs are tested first, so the virtual counts are not asked about negative positions.
  return row >= 0 && column >= 0 && row < rowCount(parent) && column < columnCount(parent);
}

std::map<int, std::any> WAbstractItemModel::itemData(const WModelIndex& index) const {
  std::map<int, std::any> result;
  // Walks the roles from 0 up to and including User; data kept under higher roles is not
  // collected.
  for (int role = 0; role <= ItemDataRole::User; ++role) {
    std::any value = data(index, role);
    // Roles without a value are left out, so a missing key means no data.
    if (value.has_value()) result[role] = value;
  }
  return result;
}

std::any WAbstractItemModel::headerData(int, Orientation, int) const { return {}; }

WFlags<ItemFlag> WAbstractItemModel::headerFlags(int, Orientation) const { return {}; }

bool WAbstractItemModel::setData(const WModelIndex&, const std::any&, int) { return false; }

bool WAbstractItemModel::setHeaderData(int, Orientation, const std::any&, int) { return false; }

bool WAbstractItemModel::insertRows(int, int, const WModelIndex&) { return false; }

bool WAbstractItemModel::removeRows(int, int, const WModelIndex&) { return false; }

bool WAbstractItemModel::insertColumns(int, int, const WModelIndex&) { return false; }

bool WAbstractItemModel::removeColumns(int, int, const WModelIndex&) { return false; }

void WAbstractItemModel::sort(int, SortOrder) {}

void WAbstractItemModel::beginInsertRows(const WModelIndex& parent, int first, int last) {
  // There is one slot for all four kinds of change, so a second begin before the end would
  // overwrite this range and the end signal would report the wrong one.
  pending_ = {parent, first, last};
  rowsAboutToBeInserted_.emit(parent, first, last);
}

void WAbstractItemModel::endInsertRows() { rowsInserted_.emit(pending_.parent, pending_.first, pending_.last); }

void WAbstractItemModel::beginRemoveRows(const WModelIndex& parent, int first, int last) {
  pending_ = {parent, first, last};
  rowsAboutToBeRemoved_.emit(parent, first, last);
}

void WAbstractItemModel::endRemoveRows() { rowsRemoved_.emit(pending_.parent, pending_.first, pending_.last); }

void WAbstractItemModel::beginInsertColumns(const WModelIndex& parent, int first, int last) {
  pending_ = {parent, first, last};
  columnsAboutToBeInserted_.emit(parent, first, last);
}

void WAbstractItemModel::endInsertColumns() { columnsInserted_.emit(pending_.parent, pending_.first, pending_.last); }

void WAbstractItemModel::beginRemoveColumns(const WModelIndex& parent, int first, int last) {
  pending_ = {parent, first, last};
  columnsAboutToBeRemoved_.emit(parent, first, last);
}

void WAbstractItemModel::endRemoveColumns() { columnsRemoved_.emit(pending_.parent, pending_.first, pending_.last); }

}  // namespace webui
