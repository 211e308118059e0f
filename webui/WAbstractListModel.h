#pragma once
// A flat model of one column, as Wt's WAbstractListModel: no children, no parents.

#include "WAbstractItemModel.h"

namespace webui {

class WAbstractListModel : public WAbstractItemModel {
 public:
  int columnCount(const WModelIndex& parent = WModelIndex()) const override;
  WModelIndex parent(const WModelIndex& index) const override;
  WModelIndex index(int row, int column, const WModelIndex& parent = WModelIndex()) const override;
};

}  // namespace webui
