/*
 * Stores cell texts under a key made of row and column, so cells can be set in any order and gaps
 * read as empty.
 */
#include "qmk_seloption_state.h"

#include <cstdio>

std::string qmk_seloption_state::CellKey(int row, int column) {
  char key[48];
  // Row 2, column 13 gives "0000000200000013"; the fixed width keeps row 1, column 11 apart from
  // row 11, column 1.
  std::snprintf(key, sizeof key, "%08d%08d", row, column);
  return key;
}

const std::string& qmk_seloption_state::Cell(int row, int column) const {
  // Static, because the function returns a reference that must stay valid after the call.
  static const std::string kEmpty;
  auto found = seloption_cells.find(CellKey(row, column));
  return found == seloption_cells.end() ? kEmpty : found->second;
}

void qmk_seloption_state::Prepare(const std::string& title, const std::string& text) {
  seloption_title = title;
  seloption_text = text;
  seloption_columns.clear();
  seloption_params.clear();
  seloption_cells.clear();
  seloption_rows.clear();
}
