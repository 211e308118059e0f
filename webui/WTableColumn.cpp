/*
 * Finds a column's position and passes style and width changes on to its table.
 */
#include "WTableColumn.h"

#include "WTable.h"

namespace webui {

// Searched for by identity, not stored; -1 for a column outside a table.
int WTableColumn::columnNum() const {
  if (!table_) return -1;
  for (int c = 0; c < table_->columnCount(); ++c)
    if (table_->columns_[c].get() == this) return c;
  return -1;
}

void WTableColumn::setStyleClass(const std::string& styleClass) {
  styleClass_ = styleClass;
  if (table_) table_->structureChanged();
}

void WTableColumn::setWidth(const WLength& width) {
  width_ = width;
  if (table_) table_->structureChanged();
}

}  // namespace webui
