#pragma once
// Where a job keeps the definition of each of its capture tables, what the definition says,
// and where a document's rows of a table are kept. The definition is
// `<job folder>/capture_tables/table<N>.xml` (N from 1 to 4), or for the documents of one type
// `<job folder>/capture_tables/<type id>/table<N>.xml` when that file exists:
//   <xaccgrid page_rule="3" left="…" top="…" right="…" bottom="…" header="…" start_text="…" stop_text="…"
//             start_upper_trigger="…" start_left_trigger="…" stop_trigger="…" upperlimit_trigger="…"
//             lowerlimit_trigger="…" regexp="…" regexp_delete_row="0" regexp_ignore_column="0"
//             regexp_full_lines="0">
//     <xaccfields><xaccfield name="Importe" type="amount" left="…" right="…"
//                            deleterow_regexpNotFound="…" deleterow_regexpFound="…" remove_string="…"
//                            split_by_values="0" split_position="0" split_line_breaks="0"
//                            row_separation="0" fixed_rows="0" fixed_row_size="0" rows_to_read="0"
//                            master_line="…"/>…
//   </xaccfields></xaccgrid>
// one `xaccfield` per column in the table's column order (an empty name: a column not read), the columns that come from
// the job's data template first; the capture-table module writes it. Places are millimetres on the page; a missing
// attribute reads as empty or 0 (the table's page rule as 3, every page). A document's rows of table N are `<document
// folder>/<directory id as %010d>.xgrid<N>.xml`:
//   <xaccdata><rows><row page="1" rect="l,t,r,b"><col colname="…" type="…" value="…" irow="1" itemid="1"/>…
// with amounts as decimal numbers ("." mark) and dates as YYYYMMDD.

#include <string>
#include <vector>

namespace pugi {
class xml_document;
}
class C_Varnex_Job;
class varn_item;

struct XgridColumn {
  std::string name;
  std::string type;  // "string", "number", "amount", "date", …
  float left = 0, right = 0;
  std::string deleterow_regexpNotFound;  // a row whose cell does not match is dropped
  std::string deleterow_regexpFound;     // a row whose cell matches is dropped
  std::string remove_string;             // texts removed from the cell ("|" between them)
  // How the column cuts the table's lines into rows: at each of its values (above the value's
  // line with `split_position` 1, below it with 0), a value's lines nearer than `row_separation`
  // mm counting as one with `split_line_breaks`; at each line whose value matches
  // `master_line`; or in `rows_to_read` rows of `fixed_row_size` mm with `fixed_rows`.
  int split_by_values = 0, split_position = 0, split_line_breaks = 0;
  float row_separation = 0;
  int fixed_rows = 0, rows_to_read = 0;
  float fixed_row_size = 0;
  std::string master_line{};
};

struct XgridTable {
  // Table page rule: 0 first, 1 last, 2 intermediate, 3 all, 4 even, 5 odd, 6 all but the
  // first, 7 all but the last, -n page n.
  int page_rule = 3;
  // The table's area (right or bottom 0: to the page's edge). With a start text the rows begin
  // below the line that holds it instead, and `left` is where that text begins on the type's
  // page: on another page the columns move by the distance between the two.
  float left = 0, top = 0, right = 0, bottom = 0;
  // The header band at the area's top, left out of the rows (millimetres).
  float header = 0;
  std::string start_text;
  std::string stop_text;  // the rows end above the line holding it
  // The names of the triggers that bound the table where they are found on a page: the rows
  // begin below the upper start trigger and the upper limit line, end above the stop trigger
  // and the lower limit line, and the table's `left` stands at the left start trigger.
  std::string start_upper_trigger, start_left_trigger, stop_trigger, upperlimit_trigger, lowerlimit_trigger;
  // The expression a row must meet (on its words, or on its whole text with `regexp_full_lines`);
  // a row that does not is left out with `regexp_delete_row`, joins the row above with
  // `regexp_ignore_column`.
  std::string regexp;
  int regexp_delete_row = 0, regexp_ignore_column = 0, regexp_full_lines = 0;
  std::vector<XgridColumn> columns;
};

class XgridDefinition {
 public:
  static std::string Path(const C_Varnex_Job& job, int table);
  // The definition that documents of the type read: the type's own file when there is one,
  // else the job's.
  static std::string PathForType(const C_Varnex_Job& job, const std::string& type_id, int table);
  // The same by the job's configuration folder.
  static std::string PathIn(const std::string& job_folder, int table);
  static std::string PathForTypeIn(const std::string& job_folder, const std::string& type_id, int table);
  // The file of the document's rows of the table.
  static std::string DataPath(const varn_item& document, int table);
  // The `name` of each column, in order; false (and no names) when the file is missing or
  // is not well-formed XML.
  static bool ReadColumnNames(const std::string& path, std::vector<std::string>& names, std::string& error);
  // The whole definition; false (and `error`) as ReadColumnNames.
  static bool Read(const std::string& path, XgridTable& table, std::string& error);
  // The definition in a parsed document.
  static XgridTable FromDocument(const pugi::xml_document& document);
  // True on the 0-based page `page` of `pages` by the table page rule.
  static bool PageRuleShows(int rule, int page, int pages);
};
