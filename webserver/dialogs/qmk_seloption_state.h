#pragma once
// What a script puts into its selection dialog between one prepare and the next: caption,
// columns, rows with their values and the cell texts. Rows and columns count from 1.

#include <map>
#include <string>
#include <utility>
#include <vector>

struct qmk_seloption_state {
  std::string seloption_title;
  std::string seloption_text;
  std::vector<std::pair<std::string, std::string>> seloption_columns;  // title, format
  std::vector<std::pair<std::string, std::string>> seloption_params;   // kept, not read
  std::map<std::string, std::string> seloption_cells;                  // by CellKey
  std::vector<std::string> seloption_rows;                             // each row's value

  // "%08d%08d" of row and column.
  static std::string CellKey(int row, int column);
  // The cell's text; empty when none was set.
  const std::string& Cell(int row, int column) const;

  void Prepare(const std::string& title, const std::string& text);
  void SetCell(int row, int column, const std::string& text) { seloption_cells[CellKey(row, column)] = text; }
};
