/*
 * Returns a result buffer to its initial, empty state.
 */
#include "Cvarn_xls_map_res_buffer.h"

void Cvarn_xls_map_res_buffer::clear() {
  // Row 0 is a real sheet row, so "none" has to be negative.
  header_row = -1;
  columns.clear();
  rows.clear();
}
