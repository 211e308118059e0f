/*
 * Holds one document's capture-table rows in memory between a Load from a path and a Save back to
 * it. Load fixes both the path and whether the file could be read, and Save relies on both: after
 * a failed Load nothing is written until another Load succeeds. The editing methods change memory
 * only and return whether they did, which tells the caller if a save is due.
 */
#include "XgridTableRows.h"

#include <core/files/AtomicFile.h>

#include <filesystem>

bool XgridTableRows::Load(const std::string& path, std::string& error) {
  path_ = path;
  unreadable_ = false;
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) {
    rows_.clear();
    error.clear();
    return true;
  }
  unreadable_ = !XgridReading::ReadDataFile(path, rows_, error);
  return !unreadable_;
}

bool XgridTableRows::Save(std::string& error) {
  error.clear();
  if (path_.empty()) {
    error = "no document";
    return false;
  }
  if (unreadable_) {
    error = "capture-table data " + path_ + " does not read; it is left as it is";
    return false;
  }
  try {
    WriteFileAtomically(path_, XgridReading::DataFile(rows_));
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

void XgridTableRows::Clear() {
  path_.clear();
  rows_.clear();
  unreadable_ = false;
}

void XgridTableRows::FillCells(XgridRow& row, const XgridTable& table) {
  // Starts at the row's own cell count, so a row with one cell in a three-column table keeps it
  // and gains empty cells for columns 1 and 2.
  for (size_t c = row.cells.size(); c < table.columns.size(); ++c)
    row.cells.push_back({table.columns[c].name, table.columns[c].type, ""});
}

bool XgridTableRows::SetValue(int row, int cell, const std::string& value, const XgridTable& table) {
  if (row < 0 || row >= RowCount() || cell < 0) return false;
  XgridRow& target = rows_[static_cast<size_t>(row)];
  if (cell >= static_cast<int>(target.cells.size())) FillCells(target, table);
  // Still out of range after filling means the table has no such column.
  if (cell >= static_cast<int>(target.cells.size())) return false;
  XgridCell& stored = target.cells[static_cast<size_t>(cell)];
  const std::string next = XgridReading::StoredValue(stored.type, value);
  // Both sides are in stored form, so another spelling of the same value counts as no change.
  if (next == stored.value) return false;
  stored.value = next;
  return true;
}

bool XgridTableRows::InsertRow(int at, const XgridTable& table) {
  if (at < 0 || at > RowCount()) return false;
  XgridRow row;
  row.page = at > 0 ? rows_[static_cast<size_t>(at - 1)].page : !rows_.empty() ? rows_.front().page : 1;
  FillCells(row, table);
  rows_.insert(rows_.begin() + at, std::move(row));
  return true;
}

bool XgridTableRows::RemoveRow(int at) {
  if (at < 0 || at >= RowCount()) return false;
  rows_.erase(rows_.begin() + at);
  return true;
}
