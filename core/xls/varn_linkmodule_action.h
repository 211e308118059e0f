#pragma once
// One request to a linked capture-table module: the sender fills what the action needs,
// hands the record to the module's message callback and reads the answer from it. A new
// record has every text empty and every number zero.

#include "../ocr/C_Varnex_OCRAreaInfo.h"
#include "Cxaccfield.h"

#include <cstdint>
#include <string>
#include <vector>

class Cxaccfield;

// A capture table a module draws on the page, in image pixels.
struct varn_linkmodule_draw_item {
  struct Row {
    int top = 0, bottom = 0, filled = 0;
  };
  struct Column {
    std::string id;
    int right = 0;  // right edge, relative to the table's x
    std::string title;
    int split = 0, split_direction = 0;  // split marker 0/1; direction 0 down, 1 up
  };
  std::string id, title;
  int header_height = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<Row> rows;
  std::vector<Column> columns;
  // Upper, left and lower trigger links: state, x, y each.
  int upper_link = 0, upper_x = 0, upper_y = 0;
  int left_link = 0, left_x = 0, left_y = 0;
  int lower_link = 0, lower_x = 0, lower_y = 0;
};

// A module's own description of one column of one of its tables, returned by the column
// requests through the action's param; the module owns it and keeps it alive. The canvas
// and the column dialogs read it and change some fields in place, then ask the module to
// regenerate its rows.
struct varn_linkmodule_column {
  std::string field_name;        // the table field the column's values go to; empty: not read
  int split_by_values = 0;       // 1: rows split on this column's values (the row master)
  int split_at_line_breaks = 0;  // rows split at carriage returns in this column
  int fixed_rows = 0;
  double row_separation = 0;  // millimetres; 0 switches the line-break split off
  std::string master_line;    // regular expression of the master line; empty: none
  int split_position = 0;     // 1: rows split above this column's text; else below
  int advanced_ocr = 0;
  float fixed_row_size = 0;  // millimetres
  int rows_to_read = 0;      // fixed-size rows to read; 0 switches fixed rows off
  // The fields of the column's table that a column can be sent to (the module's list).
  const std::vector<Cxaccfield*>* table_fields = nullptr;
  C_Varnex_OCRAreaInfo ocr;  // how the column's cells are read while advanced OCR is on
  Cxaccfield settings;       // the column's definition (type, description, cleaning, default)
};

class varn_linkmodule_action {
 public:
  explicit varn_linkmodule_action(void* selection = nullptr) : selection(selection) {}

  void* selection = nullptr;  // always null in this system
  std::string object_id;      // the table (or other module object) the action is about
  std::string code;           // the action code
  std::string reply;
  std::string argument1, argument2, argument3, argument4;
  std::intptr_t param = 0;  // an integer, or a column record of the module, at pointer width
  std::vector<std::string> reply_items, reply_items2;
  float x_mm = 0, y_mm = 0, width_mm = 0, height_mm = 0;
  int page = 0;  // 1-based page of the canvas
  std::string reply2;
  std::vector<varn_linkmodule_draw_item> draw_items;
};
