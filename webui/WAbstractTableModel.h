#pragma once
// A flat model of rows and columns, as Wt's WAbstractTableModel: no children, no parents.
// Subclasses give rowCount, columnCount and data from their own records.

#include "WAbstractItemModel.h"

namespace webui {

class WAbstractTableModel : public WAbstractItemModel {
 public:
  WModelIndex parent(const WModelIndex& index) const override;
  WModelIndex index(int row, int column, const WModelIndex& parent = WModelIndex()) const override;
};

}  // namespace webui
