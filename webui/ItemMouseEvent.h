#pragma once
// A mouse event on a cell of an item view: the mouse event, the row and column the
// glue found under the pointer (-1 for none), the layout generation it was drawn in, and
// whether it hit the cell's check box.

#include "WMouseEvent.h"

namespace webui {

struct ItemMouseEvent {
  WMouseEvent mouse;
  int row = -1;
  int column = -1;
  int generation = -1;
  bool checkBox = false;

  static ItemMouseEvent fromEvent(const EventData& data) {
    ItemMouseEvent event;
    event.mouse = WMouseEvent::fromEvent(data);
    event.row = data.find("_row") ? data.number("_row") : -1;
    event.column = data.find("_col") ? data.number("_col") : -1;
    event.generation = data.find("_lg") ? data.number("_lg") : -1;
    event.checkBox = data.flag("_chk");
    return event;
  }
};

}  // namespace webui
