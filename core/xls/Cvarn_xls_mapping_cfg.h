#pragma once
// The spreadsheet header configurations of one document type: finds the one that matches a
// workbook's header row and runs it into a result buffer. The configurations live in the
// database (XlsMapStore); the capture table's columns come from the job's first capture table
// (XgridDefinition). Calls show nothing and log their failures.

#include "Cvarn_xls_map.h"
#include "Cvarn_xls_map_res_buffer.h"

#include <string>
#include <vector>

class C_Varnex_Job;
class XlsWorkbook;
class varn_client;

class Cvarn_xls_mapping_cfg {
 public:
  explicit Cvarn_xls_mapping_cfg(varn_client& client) : client_(client) {}

  // Empties the buffer and puts the names of the job's capture-table columns into it, in
  // order; nonzero when the table's definition was read.
  static int read_xgrid_configuration(const C_Varnex_Job& job, Cvarn_xls_map_res_buffer& buffer);
  // True for a date or time number format (IsExcelDateFormat).
  static bool is_excel_date(int format_id, const std::string& format_text = "");

  // The document type's configurations, in their stored order (any held before are dropped);
  // false when the database failed. The job is not needed: document type ids are unique.
  bool load(const C_Varnex_Job& job, const std::string& doctype_id);
  // Stores the configurations as they are, in one transaction (those no longer held are
  // deleted with their columns), and clears `modified`; false when the database failed.
  bool save(const C_Varnex_Job& job, const std::string& doctype_id);

  // Appends a configuration of these header texts under a new id and sets `modified`.
  void create_cfg(const std::vector<std::string>& headers);
  // True when a held configuration has the same header texts in the same order.
  bool cfg_exist(const std::vector<std::string>& headers) const;
  // True when a configuration of another document type (than the one loaded) has the same
  // header texts in the same order: its id and document type id.
  bool cfg_exist_in_other_type(const std::vector<std::string>& headers, std::string& header_id,
                               std::string& doctype_id);

  // The index of the first configuration whose header texts are those of one of the active
  // sheet's first 100 rows; -1 when none matches or no workbook is open (null or unloaded).
  int find_map_header(const C_Varnex_Job& job, const XlsWorkbook* book) const;
  // Runs the configuration over the workbook into the buffer: the header row found (negative
  // when none or without a workbook) and the result rows; the buffer's columns stay.
  // `row_limit` counts sheet rows from the first; -1 (or 0) for none.
  void execute_map_on_book(const C_Varnex_Job& job, const Cvarn_xls_map& map, const XlsWorkbook* book,
                           Cvarn_xls_map_res_buffer& buffer, int row_limit);

  std::vector<Cvarn_xls_map> maps;
  int modified = 0;

 private:
  varn_client& client_;
  std::string doctype_id_;  // of the last load or save
};
