#pragma once
// The canvas's menus of a capture table drawn by a linked module: its reference triggers
// (the start and end links, offered for removal; the limit lines, linked to a line trigger of
// the canvas's type), the table menu (delete, read again, duplicate, the pages it is used
// on) and the column menu (qmk_grid_column_menu.h). Every item sends its action to the
// table's module; a handled one brings the canvas back to table mode and redraws the tables.
// Whenever one of these menus closes, the canvas is in table mode with its target, selection
// and active module as before (grid_menu_closed).

#include <string>
#include <vector>

class C_LinkedModule;
class qmk_imagew_canvas;
struct varn_linkmodule_column;

// One page-rule entry of the table menu: its caption (untranslated), the rule it sends and
// whether it carries the check mark.
struct grid_page_rule_item {
  std::string caption;
  int rule = 0;
  bool checked = false;
};
// The nine entries for the module's current rule, with the canvas showing page `page`: the
// current page's entry sends minus that page and is checked for any negative rule.
std::vector<grid_page_rule_item> grid_page_rule_items(int current_rule, int page);

// A start or end trigger button ("xgrid_start_upper_trigger", "xgrid_start_left_trigger",
// "xgrid_stop_trigger"): when the module names a linked trigger, asks whether to remove the
// link (Yes removes it), brings the canvas back to table mode and returns true; false when
// there is no link (the caller starts picking one).
bool ask_remove_grid_trigger_link(C_LinkedModule* module, const std::string& table, const std::string& code,
                                  qmk_imagew_canvas* canvas);
// A limit button ("xgrid_upperlimit_trigger", "xgrid_lowerlimit_trigger"): the menu of the
// type's line triggers at the viewport point, the linked one checked; false without a type.
bool show_grid_limit_trigger_menu(C_LinkedModule* module, int x, int y, const std::string& table,
                                  const std::string& code, qmk_imagew_canvas* canvas);
// The table's menu at the viewport point. Returns 0.
int show_grid_table_menu(C_LinkedModule* module, int x, int y, const std::string& table, qmk_imagew_canvas* canvas);
// What every capture-table menu does as it closes.
void grid_menu_closed(qmk_imagew_canvas* canvas);
// Table mode again with the target, selection and active module kept, then the tables redrawn.
void grid_table_refresh(qmk_imagew_canvas* canvas);
