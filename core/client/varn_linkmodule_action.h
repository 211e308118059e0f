#pragma once
// One request to a linked capture-table module: the sender fills what the action needs,
// hands the record to the module's message callback and reads the answer from it. A new
// record has every text empty and every number zero.

#include <cstdint>
#include <string>
#include <vector>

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
