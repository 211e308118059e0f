/*
 * Keeps one string per row in strings_ and the values of its other roles in otherData_ at the same
 * position, so a change of rows or order has to touch both vectors. addString() goes through
 * insertString() to insertRows(), which makes an empty row that is then filled. Row changes run
 * between the begin and end calls, sorting between the two layout signals, and new values are
 * reported by dataChanged.
 */
#include "WStringListModel.h"

#include "ItemValue.h"
#include "WException.h"

#include <algorithm>
#include <numeric>

namespace webui {

namespace {

bool isTextRole(int role) { return role == ItemDataRole::Display || role == ItemDataRole::Edit; }

}  // namespace

WStringListModel::WStringListModel(std::vector<std::string> strings) { setStringList(std::move(strings)); }

void WStringListModel::setStringList(std::vector<std::string> strings) {
  const int before = static_cast<int>(strings_.size());
  strings_ = std::move(strings);
  // Values of other roles do not survive a new list, not even for strings that stay the same.
  otherData_.assign(strings_.size(), {});
  // A different row count resets the model, an equal one reports the rows as changed: going from 3
  // strings to 3 emits rows 0 to 2, from 3 to 4 resets, from none to none emits nothing.
  if (before != static_cast<int>(strings_.size())) {
    reset();
    return;
  }
  if (!strings_.empty()) dataChanged().emit(index(0, 0), index(rowCount() - 1, 0));
}

void WStringListModel::addString(const std::string& string) { insertString(rowCount(), string); }

void WStringListModel::insertString(int row, const std::string& string) {
  if (!insertRows(row, 1)) return;
  strings_[row] = string;
  dataChanged().emit(index(row, 0), index(row, 0));
}

int WStringListModel::rowCount(const WModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(strings_.size());
}

std::any WStringListModel::data(const WModelIndex& index, int role) const {
  if (!index.isValid() || index.model() != this) return {};
  if (isTextRole(role)) return strings_[index.row()];
  // A role has at most one pair here, since setData() overwrites an existing one; a role never set
  // gives an empty value.
  for (const auto& [r, value] : otherData_[index.row()])
    if (r == role) return value;
  return {};
}

bool WStringListModel::setData(const WModelIndex& index, const std::any& value, int role) {
  if (!index.isValid() || index.model() != this) return false;
  if (isTextRole(role)) {
    strings_[index.row()] = asString(value);
  } else {
    RoleData& roles = otherData_[index.row()];
    auto found = std::find_if(roles.begin(), roles.end(), [role](const auto& p) { return p.first == role; });
    if (found != roles.end())
      found->second = value;
    else
      roles.emplace_back(role, value);
  }
  dataChanged().emit(index, index);
  return true;
}

WFlags<ItemFlag> WStringListModel::flags(const WModelIndex&) const { return ItemFlag::Selectable | ItemFlag::Editable; }

int WStringListModel::columnCount(const WModelIndex& parent) const {
  return parent.isValid() || strings_.empty() ? 0 : 1;
}

// Any column of a row is the row's one text.
WModelIndex WStringListModel::index(int row, int column, const WModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= rowCount() || column < 0) return WModelIndex();
  return createIndex(row, 0, nullptr);
}

bool WStringListModel::insertRows(int row, int count, const WModelIndex& parent) {
  if (parent.isValid() || count <= 0) return false;
  // A row equal to rowCount() appends: with 3 rows, 0 to 3 pass and 4 throws before the insertion
  // is announced.
  if (row < 0 || row > rowCount())
    throw WException("insertRows: position " + std::to_string(row) + " is outside 0.." + std::to_string(rowCount()));
  beginInsertRows(parent, row, row + count - 1);
  strings_.insert(strings_.begin() + row, count, std::string());
  otherData_.insert(otherData_.begin() + row, count, RoleData());
  endInsertRows();
  return true;
}

// A range past the end removes the rows that exist; a start past the end removes none.
bool WStringListModel::removeRows(int row, int count, const WModelIndex& parent) {
  if (parent.isValid() || row < 0 || row >= rowCount() || count <= 0) return false;
  // With 5 rows, removing 10 from row 3 becomes removing 2, announced as rows 3 to 4.
  count = std::min(count, rowCount() - row);
  beginRemoveRows(parent, row, row + count - 1);
  strings_.erase(strings_.begin() + row, strings_.begin() + row + count);
  otherData_.erase(otherData_.begin() + row, otherData_.begin() + row + count);
  endRemoveRows();
  return true;
}

// Every column is the text column, so the column asked for does not matter.
void WStringListModel::sort(int, SortOrder order) {
  layoutAboutToBeChanged().emit();
  std::vector<std::size_t> perm(strings_.size());
  std::iota(perm.begin(), perm.end(), 0);
  // Sorts positions instead of strings, so that both vectors can follow the same order. Descending
  // swaps the comparison rather than reversing the result, so equal strings keep their order both
  // ways.
  std::stable_sort(perm.begin(), perm.end(), [&](std::size_t a, std::size_t b) {
    return order == SortOrder::Ascending ? strings_[a] < strings_[b] : strings_[b] < strings_[a];
  });
  std::vector<std::string> strings;
  std::vector<RoleData> other;
  for (std::size_t i : perm) {
    strings.push_back(std::move(strings_[i]));
    other.push_back(std::move(otherData_[i]));
  }
  strings_ = std::move(strings);
  otherData_ = std::move(other);
  layoutChanged().emit();
}

}  // namespace webui
