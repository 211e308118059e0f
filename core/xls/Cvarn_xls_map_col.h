#pragma once
// How one spreadsheet column of a header configuration is read into the capture table. Every
// field is the text the mapping view stores; their forms are in docs/core.md.

#include <string>

struct Cvarn_xls_map_col {
  std::string xgrid_column;      // the capture-table column it fills; empty: not read
  std::string force_read_as;     // "text", "date", "number" or empty (by the cell)
  std::string extract_as;        // the conversion: "Text", "Number|,|-", "Date|dd/mm/yyyy", …
  std::string ignore_if;         // a row condition: the row is left out
  std::string stop_read_if;      // a row condition: reading ends before the row
  std::string carry_prev_value;  // "true": an empty cell takes the previous row's value
  std::string send_currency_to;  // a capture-table column that gets the currency found

  bool operator==(const Cvarn_xls_map_col& other) const = default;
};
