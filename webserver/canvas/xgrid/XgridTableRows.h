#pragma once
// A document's rows of one capture table as the module keeps them: read from the table data
// file, changed cell by cell and row by row, and written back atomically after each change so
// that the file always holds what the grid shows.

#include <core/ocr/XgridReading.h>

#include <string>
#include <vector>

class XgridTableRows {
 public:
  // Reads the data file; a missing file gives no rows. False (and `error`) when it exists but
  // does not read: the rows are then empty and Save refuses to overwrite the file.
  bool Load(const std::string& path, std::string& error);
  bool Save(std::string& error);
  void Clear();

  const std::string& path() const { return path_; }
  const std::vector<XgridRow>& rows() const { return rows_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }

  // Stores `value` in the data file's form for the cell's type (XgridReading::StoredValue);
  // true when the stored value changed. A row that lacks the cell gets the table's cells.
  bool SetValue(int row, int cell, const std::string& value, const XgridTable& table);
  // A new row with an empty cell per column of the table, at `at` (0..RowCount()); it takes
  // the page of the row it follows (else of the row it precedes, else page 1).
  bool InsertRow(int at, const XgridTable& table);
  bool RemoveRow(int at);

 private:
  static void FillCells(XgridRow& row, const XgridTable& table);

  std::string path_;
  std::vector<XgridRow> rows_;
  bool unreadable_ = false;
};
