#pragma once
// A position in an item model, as Wt's WModelIndex: row, column, an internal pointer
// the model uses to find the parent, and the model. Invalid (the root) without model.

#include "WFlags.h"
#include "WGlobal.h"

#include <any>

namespace webui {

class WAbstractItemModel;

class WModelIndex {
 public:
  WModelIndex() = default;

  bool isValid() const { return model_ != nullptr; }
  int row() const { return row_; }
  int column() const { return column_; }
  void* internalPointer() const { return pointer_; }
  const WAbstractItemModel* model() const { return model_; }

  WModelIndex parent() const;
  std::any data(int role = ItemDataRole::Display) const;
  WFlags<ItemFlag> flags() const;
  // The item at (row, column) of this index' parent: a sibling.
  WModelIndex sibling(int row, int column) const;
  // Depth below the root: 0 for a top-level index.
  int depth() const;

  bool operator==(const WModelIndex& other) const;
  // Order of rows as a tree walk would meet them (parents before children).
  bool operator<(const WModelIndex& other) const;

 private:
  friend class WAbstractItemModel;
  WModelIndex(int row, int column, void* pointer, const WAbstractItemModel* model)
      : row_(row), column_(column), pointer_(pointer), model_(model) {}

  int row_ = -1;
  int column_ = -1;
  void* pointer_ = nullptr;
  const WAbstractItemModel* model_ = nullptr;
};

}  // namespace webui
