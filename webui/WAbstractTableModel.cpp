/*
 * Makes table positions top-level indexes without a pointer; row and column alone identify a cell,
 * and positions out of range give an invalid index.
 */
#include "WAbstractTableModel.h"

namespace webui {

WModelIndex WAbstractTableModel::parent(const WModelIndex&) const { return WModelIndex(); }

WModelIndex WAbstractTableModel::index(int row, int column, const WModelIndex& parent) const {
  if (!hasIndex(row, column, parent)) return WModelIndex();
  return createIndex(row, column, nullptr);
}

}  // namespace webui
