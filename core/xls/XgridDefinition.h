#pragma once
// Where a job keeps the definition of each of its capture tables, and the column names it
// gives. The file is `<job folder>/capture_tables/table<N>.xml` (N from 1 to 4):
//   <xaccgrid><xaccfields><xaccfield name="Importe" …/>…</xaccfields></xaccgrid>
// one `xaccfield` per column in the table's column order, the columns that come from the
// job's data template first; the capture-table module writes it.

#include <string>
#include <vector>

class C_Varnex_Job;

class XgridDefinition {
 public:
  static std::string Path(const C_Varnex_Job& job, int table);
  // The `name` of each column, in order; false (and no names) when the file is missing or
  // is not well-formed XML.
  static bool ReadColumnNames(const std::string& path, std::vector<std::string>& names, std::string& error);
};
