#pragma once
// The result of a mapping run: the header row found in the sheet, the capture table's columns
// in order, and one result row per sheet row read, each a list of typed cells.

#include <common/DateValue.h>

#include <string>
#include <vector>

struct Cvarn_xls_map_res_buffer {
  enum CellType { type_text = 0, type_date = 1, type_number = 2 };

  struct xgrid_column {
    std::string name;
  };
  struct cell {
    std::string column;  // the capture-table column's name
    int type = type_text;
    std::string text_value;  // the cell's text as read (also kept when it does not convert)
    DateValue date_value;
    double number_value = 0;
    std::string error;  // why the cell did not convert or its row's condition failed; empty when fine
  };
  struct row {
    std::vector<cell> cells;
  };

  // Empties everything: no header row, no columns, no rows.
  void clear();

  int header_row = -1;  // sheet row (from 0) of the header; negative when none was found
  std::vector<xgrid_column> columns;
  std::vector<row> rows;
};
