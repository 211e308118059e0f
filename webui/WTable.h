#pragma once
// A plain HTML table, as Wt's WTable: cells addressed by row and column (made on first
// use), rows and columns inserted and removed, the first rows or columns as headers.

#include "WGlobal.h"
#include "WInteractWidget.h"
#include "WTableCell.h"
#include "WTableColumn.h"
#include "WTableRow.h"

#include <memory>
#include <vector>

namespace webui {

class WTable : public WInteractWidget {
 public:
  WTable() = default;
  ~WTable() override;

  // The cell, growing the table to reach it.
  WTableCell* elementAt(int row, int column);
  WTableRow* rowAt(int row);
  WTableColumn* columnAt(int column);
  WTableRow* insertRow(int row, std::unique_ptr<WTableRow> tableRow = nullptr);
  WTableColumn* insertColumn(int column);
  std::unique_ptr<WTableRow> removeRow(int row);
  void removeColumn(int column);
  void clear();
  int rowCount() const { return static_cast<int>(rows_.size()); }
  int columnCount() const { return static_cast<int>(columns_.size()); }

  void setHeaderCount(int count, Orientation orientation = Orientation::Horizontal);
  int headerCount(Orientation orientation = Orientation::Horizontal) const;

  void render(std::string& out) const override;

 private:
  friend class WTableRow;
  friend class WTableColumn;
  friend class WTableCell;

  WTableCell* makeCell(WTableRow& row, int column);
  void growTo(int rows, int columns);
  void renumberColumns();
  void renderRow(std::string& out, const WTableRow& row) const;
  void structureChanged() { repaint(); }

  std::vector<std::unique_ptr<WTableRow>> rows_;
  std::vector<std::unique_ptr<WTableColumn>> columns_;
  int headerRows_ = 0;
  int headerColumns_ = 0;
};

}  // namespace webui
