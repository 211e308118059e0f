#pragma once
// The document list's view definition: the column catalogue of a job (one `view_field` per
// column), the displayed columns in order, the sort, the widths by position and the default
// filter. A column's `dbname` is its key everywhere (views and stored search texts keep it
// byte for byte); `sql` is what the engine reads for it, built by the catalogue from the live
// schema, and the only column text that reaches a statement.

#include <map>
#include <string>
#include <vector>

struct view_field {
  std::string dbname;
  std::string viewname;
  int visible = 0;
  int combo_search = 0;
  int quick_search = 0;
  int type = 10;  // the catalogue's type code
  std::string flags;
  std::string sql;          // the expression for the engine
  int db_type = 202;        // the type code of the column as stored (cell formats)
  bool text_column = true;  // stored as text (else text conditions cast it)
};

struct sort_field {
  std::string dbname;
  int type = 1;  // 1 ascending, any other value descending
};

struct def_filter {
  std::string dbname, cond, value, andor;
};

struct varn_docview_definition {
  std::vector<view_field> view_fields;
  std::vector<std::string> orderview_fields;
  std::vector<sort_field> sort_fields;
  std::map<int, int> map_column_sizes;
  std::vector<def_filter> def_filters;
  std::map<std::string, std::string> column_labels;

  // The catalogue entry of a column, or null.
  const view_field* Find(const std::string& dbname) const;
  view_field* Find(const std::string& dbname);
  // column_labels from the entries' viewname.
  void RebuildLabels();
  // The header label of a column (its dbname when it has none).
  std::string Label(const std::string& dbname) const;
};

// The displayed columns after the visibility of the catalogue entries changed: every hidden
// entry's column removed, a visible one listed once (its first place kept), and a visible one
// not listed inserted at its catalogue position (appended past the end).
void varn_docview_reconcile_display(varn_docview_definition& definition);

// The column expression without its alias: the text before " AS ", trimmed.
std::string varn_docview_column_of(const std::string& dbname);
// The items of a flags text ("|"-separated); the list of a "usrlst=" item (the last one), or empty.
std::vector<std::string> varn_docview_flag_items(const std::string& flags);
std::string varn_docview_user_list(const std::string& flags);
// Type groups of the search and the table.
bool varn_docview_is_equality_type(int type);  // 1..7, 16, 19..21
bool varn_docview_is_right_aligned(int type);  // the same and 131
// The name of the column's field in the result as the Parts name it: the alias after " AS ",
// else the column name after the last "." without its brackets ("doc_status", "usr$lst$…").
std::string varn_docview_result_name(const std::string& dbname);
