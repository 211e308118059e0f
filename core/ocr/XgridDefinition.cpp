/*
 * Finds and parses the XML that defines a job's capture tables and works out where a document's
 * rows are stored. A caller first gets a path, the type's own file or the job's, and passes it to
 * Read, which loads the XML and has FromDocument turn it into an XgridTable. PageRuleShows then
 * tells which pages that table applies to. Nothing is cached, so each read sees the file as it is
 * on disk.
 */
#include "XgridDefinition.h"

#include "batch/varn_item.h"
#include "job/C_Varnex_Job.h"

#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <utility>

namespace {

// Tells a missing file from a malformed one by the error text. The error_code overload keeps a
// failed file lookup from throwing, and the text is empty after success.
bool LoadDefinition(const std::string& path, pugi::xml_document& document, std::string& error) {
  error.clear();
  std::error_code missing;
  if (!std::filesystem::is_regular_file(path, missing)) {
    error = "no capture-table definition " + path;
    return false;
  }
  pugi::xml_parse_result result = document.load_file(path.c_str());
  if (!result) {
    error = "capture-table definition " + path + ": " + result.description();
    return false;
  }
  return true;
}

using Texts = std::initializer_list<std::pair<const char*, std::string*>>;
using Numbers = std::initializer_list<std::pair<const char*, float*>>;
using Integers = std::initializer_list<std::pair<const char*, int*>>;

// The named attributes of the element into their places (missing ones: empty, 0).
void ReadAttributes(const pugi::xml_node& node, Texts texts, Numbers numbers, Integers integers = {}) {
  // Every listed member is overwritten, so the struct's own defaults do not survive a missing
  // attribute. A member whose default is not empty or 0 has to be read outside this helper.
  for (const auto& [name, text] : texts) *text = node.attribute(name).as_string();
  for (const auto& [name, number] : numbers) *number = node.attribute(name).as_float();
  for (const auto& [name, integer] : integers) *integer = node.attribute(name).as_int();
}

XgridColumn ColumnOf(const pugi::xml_node& field) {
  XgridColumn c;
  ReadAttributes(field,
                 {{"name", &c.name},
                  {"type", &c.type},
                  {"deleterow_regexpNotFound", &c.deleterow_regexpNotFound},
                  {"deleterow_regexpFound", &c.deleterow_regexpFound},
                  {"remove_string", &c.remove_string},
                  {"master_line", &c.master_line}},
                 {{"left", &c.left},
                  {"right", &c.right},
                  {"row_separation", &c.row_separation},
                  {"fixed_row_size", &c.fixed_row_size}},
                 {{"split_by_values", &c.split_by_values},
                  {"split_position", &c.split_position},
                  {"split_line_breaks", &c.split_line_breaks},
                  {"fixed_rows", &c.fixed_rows},
                  {"rows_to_read", &c.rows_to_read}});
  return c;
}

}  // namespace

std::string XgridDefinition::Path(const C_Varnex_Job& job, int table) { return PathIn(job.GetJobConfigDir(), table); }

std::string XgridDefinition::PathIn(const std::string& job_folder, int table) {
  return job_folder + "/capture_tables/table" + std::to_string(table) + ".xml";
}

std::string XgridDefinition::PathForType(const C_Varnex_Job& job, const std::string& type_id, int table) {
  return PathForTypeIn(job.GetJobConfigDir(), type_id, table);
}

std::string XgridDefinition::PathForTypeIn(const std::string& job_folder, const std::string& type_id, int table) {
  // The type id becomes a folder name here, so an id that is empty, holds a separator or is a dot
  // name would lead out of its own subfolder; such an id gets the job's table instead.
  if (!type_id.empty() && type_id.find_first_of("/\\") == std::string::npos && type_id != "." && type_id != "..") {
    const std::string own = job_folder + "/capture_tables/" + type_id + "/table" + std::to_string(table) + ".xml";
    std::error_code missing;
    if (std::filesystem::is_regular_file(own, missing)) return own;
  }
  // The job's path is returned without a check that the file exists; a missing one shows up as an
  // error in Read.
  return PathIn(job_folder, table);
}

std::string XgridDefinition::DataPath(const varn_item& document, int table) {
  char name[32];
  // Zero-padded to ten digits: directory id 42 and table 2 give 0000000042.xgrid2.xml.
  std::snprintf(name, sizeof name, "%010d", document.get_DirectoryId());
  return document.get_Directory() + "/" + name + ".xgrid" + std::to_string(table) + ".xml";
}

bool XgridDefinition::ReadColumnNames(const std::string& path, std::vector<std::string>& names, std::string& error) {
  names.clear();
  XgridTable table;
  if (!Read(path, table, error)) return false;
  for (const XgridColumn& column : table.columns) names.push_back(column.name);
  return true;
}

bool XgridDefinition::Read(const std::string& path, XgridTable& table, std::string& error) {
  // Reset before loading, so a failed read leaves a default table rather than the caller's earlier
  // one.
  table = XgridTable();
  pugi::xml_document document;
  if (!LoadDefinition(path, document, error)) return false;
  table = FromDocument(document);
  return true;
}

XgridTable XgridDefinition::FromDocument(const pugi::xml_document& document) {
  XgridTable table;
  const pugi::xml_node grid = document.select_node("//xaccgrid").node();
  // Read apart from the other attributes because its fallback is 3, not 0, which would mean the
  // first page alone. Without an xaccgrid element the node is null and this still gives 3, with no
  // columns.
  table.page_rule = grid.attribute("page_rule").as_int(3);
  ReadAttributes(grid,
                 {{"start_text", &table.start_text},
                  {"stop_text", &table.stop_text},
                  {"start_upper_trigger", &table.start_upper_trigger},
                  {"start_left_trigger", &table.start_left_trigger},
                  {"stop_trigger", &table.stop_trigger},
                  {"upperlimit_trigger", &table.upperlimit_trigger},
                  {"lowerlimit_trigger", &table.lowerlimit_trigger},
                  {"regexp", &table.regexp}},
                 {{"left", &table.left},
                  {"top", &table.top},
                  {"right", &table.right},
                  {"bottom", &table.bottom},
                  {"header", &table.header}},
                 {{"regexp_delete_row", &table.regexp_delete_row},
                  {"regexp_ignore_column", &table.regexp_ignore_column},
                  {"regexp_full_lines", &table.regexp_full_lines}});
  // Fields with an empty name are kept too, so the columns hold their positions in the table.
  for (const pugi::xpath_node& field : document.select_nodes("//xaccgrid/xaccfields/xaccfield"))
    table.columns.push_back(ColumnOf(field.node()));
  return table;
}

bool XgridDefinition::PageRuleShows(int rule, int page, int pages) {
  // The only page of a document is both first and last: rules 0 and 1 show it, while 2, 6 and 7 do
  // not.
  const bool first = page == 0, last = page == pages - 1;
  switch (rule) {
    case 0:
      return first;
    case 1:
      return last;
    case 2:
      return !first && !last;
    case 4:
      // Even and odd go by the page number counted from 1, so index 1 is page 2 and even.
      return (page + 1) % 2 == 0;
    case 5:
      return (page + 1) % 2 == 1;
    case 6:
      return !first;
    case 7:
      return !last;
    default:
      // A negative rule names one page counted from 1: -3 gives index 2. Rule 3 and positive
      // numbers without a case show every page.
      return rule < 0 ? page == -rule - 1 : true;
  }
}
