#pragma once
// One cell of a WTable, as Wt's WTableCell: a container rendered as <td>, or <th> in
// the table's header rows and columns, with row and column spans.

#include "WContainerWidget.h"

namespace webui {

class WTable;
class WTableRow;
class WTableColumn;

class WTableCell : public WContainerWidget {
 public:
  WTable* table() const { return table_; }
  WTableRow* tableRow() const;
  WTableColumn* tableColumn() const;
  int row() const;
  int column() const { return column_; }

  void setRowSpan(int rowSpan);
  int rowSpan() const { return rowSpan_; }
  void setColumnSpan(int columnSpan);
  int columnSpan() const { return columnSpan_; }

 protected:
  std::string tagName() const override;
  void addTagAttributes(std::string& out) const override;

 private:
  friend class WTable;
  friend class WTableRow;
  WTableRow* row_ = nullptr;
  WTable* table_ = nullptr;
  int column_ = 0;
  int rowSpan_ = 1;
  int columnSpan_ = 1;
};

}  // namespace webui
