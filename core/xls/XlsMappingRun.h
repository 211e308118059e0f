#pragma once
// One run of a header configuration over a workbook's active sheet. The header row is the
// first of the sheet's first 100 rows whose trimmed, non-empty cell texts are the header texts
// in order; each row below it gives one result row, until the sheet ends, the row limit
// (counted in sheet rows from the first) is reached, or a column's stop condition holds.
// A row is left out when a column's ignore condition holds, or when every header column is
// empty. Columns with a capture-table column give cells; an empty cell of a column that
// carries takes the previous result row's cell.

#include "Cvarn_xls_map.h"
#include "Cvarn_xls_map_res_buffer.h"
#include "XlsCurrencyTable.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class XlsSheet;
class XlsWorkbook;

class XlsMappingRun {
 public:
  static constexpr int kHeaderSearchRows = 100;

  using Translate = std::function<std::string(const std::string&)>;

  XlsMappingRun(const XlsCurrencyTable& currencies, std::string default_date_pattern, Translate translate);

  // The header row of the texts in the active sheet, with the sheet column of each header
  // text; nullopt when none (or for an empty list).
  struct HeaderRow {
    int row = -1;
    std::vector<int> columns;
  };
  static std::optional<HeaderRow> FindHeaderRow(const XlsSheet& sheet, const std::vector<std::string>& headers);

  // Fills the buffer's header row and rows (its columns stay). A null or unloaded book leaves
  // no header row and no rows.
  void Run(const Cvarn_xls_map& map, const XlsWorkbook* book, Cvarn_xls_map_res_buffer& buffer, int row_limit) const;

 private:
  const XlsCurrencyTable& currencies_;
  std::string default_date_pattern_;
  Translate translate_;
};
