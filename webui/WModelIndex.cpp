/*
 * Answers questions about a position by asking its model, and gives an empty or invalid value when
 * there is none. Depth and ordering both climb the chain of parent() calls until it reaches an
 * invalid index, so the model's parent() must end there.
 */
#include "WModelIndex.h"

#include "WAbstractItemModel.h"

#include <vector>

namespace webui {

WModelIndex WModelIndex::parent() const { return model_ ? model_->parent(*this) : WModelIndex(); }

std::any WModelIndex::data(int role) const { return model_ ? model_->data(*this, role) : std::any(); }

WFlags<ItemFlag> WModelIndex::flags() const { return model_ ? model_->flags(*this) : WFlags<ItemFlag>(); }

WModelIndex WModelIndex::sibling(int row, int column) const {
  return model_ ? model_->index(row, column, parent()) : WModelIndex();
}

// A child of a top-level index has one valid parent and gives 1. The invalid root also gives 0,
// like a top-level index.
int WModelIndex::depth() const {
  int depth = 0;
  for (WModelIndex p = parent(); p.isValid(); p = p.parent()) ++depth;
  return depth;
}

bool WModelIndex::operator==(const WModelIndex& other) const {
  return row_ == other.row_ && column_ == other.column_ && pointer_ == other.pointer_ && model_ == other.model_;
}

namespace {

// Each ancestor is put in front, so the path starts at the top level and ends with the index
// itself.
std::vector<WModelIndex> pathFromRoot(const WModelIndex& index) {
  std::vector<WModelIndex> path;
  for (WModelIndex i = index; i.isValid(); i = i.parent()) path.insert(path.begin(), i);
  return path;
}

}  // namespace

// Compares the two paths level by level, row before column. A child of row 1 sorts before row 2,
// because 1 < 2 decides at the first level.
bool WModelIndex::operator<(const WModelIndex& other) const {
  // An invalid index sorts before a valid one, and two invalid ones are equivalent.
  if (!isValid() || !other.isValid()) return !isValid() && other.isValid();
  std::vector<WModelIndex> mine = pathFromRoot(*this);
  std::vector<WModelIndex> theirs = pathFromRoot(other);
  for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i) {
    if (mine[i].row() != theirs[i].row()) return mine[i].row() < theirs[i].row();
    if (mine[i].column() != theirs[i].column()) return mine[i].column() < theirs[i].column();
  }
  // One path is the start of the other here, so the shorter one, the ancestor, goes first.
  return mine.size() < theirs.size();
}

}  // namespace webui
