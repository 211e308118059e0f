/*
 * Makes every list position a top-level index, with the row as its only key.
 */
#include "WAbstractListModel.h"

namespace webui {

// An item has no columns, so hasIndex() refuses children below it.
int WAbstractListModel::columnCount(const WModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

WModelIndex WAbstractListModel::parent(const WModelIndex&) const { return WModelIndex(); }

WModelIndex WAbstractListModel::index(int row, int column, const WModelIndex& parent) const {
  if (!hasIndex(row, column, parent)) return WModelIndex();
  return createIndex(row, column, nullptr);
}

}  // namespace webui
