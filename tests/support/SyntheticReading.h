#pragma once
// A job that reads the generated invoices of SyntheticDocuments.h with the reading steps: the
// fields "Numero", "Fecha" and "Total" with a Zaredor-Udu table each (every invoice layout's
// label with its right-hand value), a document type per layout, and for each invoice type its
// capture table 1 placed as the layout prints it. And the score of what a run read against
// the documents' truth. Users link the core.

#include "SyntheticDocuments.h"

#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_user_field_info.h>
#include <core/ocr/XgridDefinition.h>

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace synthetic {

struct ReadingField {
  std::string field, table, token;
  std::string LayoutGeometry::*label;
};

inline const std::vector<ReadingField>& ReadingFields() {
  static const std::vector<ReadingField> fields = {
      {"Numero", "NUMEROS", "%RIGHTCODE%", &LayoutGeometry::invoice_number_label},
      {"Fecha", "FECHAS", "%RIGHTDATE%", &LayoutGeometry::date_label},
      {"Total", "TOTALES", "%RIGHTAMOUNT%", &LayoutGeometry::total_label},
  };
  return fields;
}

// The capture table of an invoice layout: rows from below the header ("Item") to the total's
// label, the columns moving with the header, lines without a digit in the amount dropped.
inline std::string CaptureTableDefinition(Layout layout) {
  const LayoutGeometry& g = Geometry(layout);
  static const char* kinds[] = {"string", "string", "number", "amount", "amount"};
  std::string text = "<xaccgrid page_rule=\"0\" start_text=\"" + g.columns[0].title + "\" stop_text=\"" +
                     g.total_label + "\" left=\"" + std::to_string(g.columns[0].left + 1.5) + "\"><xaccfields>";
  for (size_t c = 0; c < g.columns.size(); ++c)
    text += "<xaccfield name=\"" + g.columns[c].title + "\" type=\"" + kinds[c] + "\" left=\"" +
            std::to_string(g.columns[c].left) + "\" right=\"" + std::to_string(g.columns[c].right) + "\"" +
            (c + 1 == g.columns.size() ? " deleterow_regexpNotFound=\"[0-9]\"" : "") + "/>";
  return text + "</xaccfields></xaccgrid>";
}

// Configures the job; the type id of each layout.
inline std::map<Layout, std::string> ConfigureReadingJob(varn_client& client, const std::string& job_name) {
  C_Varnex_Job job(client, 0);
  job.Load(job_name);
  for (const ReadingField& f : ReadingFields())
    job.AddUserField(f.field, varn_user_field_info::type_text)->set_property("pattern_list", f.table);
  job.CheckFieldPatternsTriggers();
  job.Save(0);
  varn_patterns_man& patterns = client.patterns_man();
  for (const ReadingField& f : ReadingFields()) {
    patterns.add_pattern_list(f.table);
    for (Layout layout : kLayouts)
      if (IsInvoice(layout))
        patterns.add_pattern(-1, 0, f.table, Geometry(layout).*f.label, "", f.token, "fuz:1", "1", "", "", "", "", "",
                             "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0.0, 0.0, 0);
  }
  std::map<Layout, std::string> types;
  for (Layout layout : kLayouts) {
    C_Varnex_Shared_Type type(client);
    type.name = LayoutName(layout);
    type.Save(job);
    types[layout] = type.GetGuid();
    if (!IsInvoice(layout)) continue;
    const std::filesystem::path own =
        std::filesystem::path(XgridDefinition::Path(job, 1)).parent_path() / type.GetGuid() / "table1.xml";
    std::filesystem::create_directories(own.parent_path());
    std::ofstream(own) << CaptureTableDefinition(layout);
  }
  return types;
}

struct Tally {
  int right = 0, all = 0;
  void Add(bool ok) { right += ok ? 1 : 0, ++all; }
  double Percent() const { return all ? 100.0 * right / all : 0; }
};

struct ReadingScore {
  Tally number, date, total, rows, cells;
};

inline std::string AmountText(const std::string& text) {
  char out[32];
  std::snprintf(out, sizeof out, "%.2f", std::atof(text.c_str()));
  return out;
}

// The rows of the document's table 1, cells by column.
inline std::vector<std::map<std::string, std::string>> TableRows(const varn_item& document) {
  std::vector<std::map<std::string, std::string>> rows;
  pugi::xml_document data;
  if (!data.load_file(XgridDefinition::DataPath(document, 1).c_str())) return rows;
  for (const pugi::xpath_node& row : data.select_nodes("//xaccdata/rows/row")) {
    rows.emplace_back();
    for (const pugi::xml_node& col : row.node().children("col"))
      rows.back()[col.attribute("colname").as_string()] = col.attribute("value").as_string();
  }
  return rows;
}

// Adds what was read for an invoice to the score (letters add nothing). A row is right when
// each of its cells is; a row read too many or too few counts as a wrong row and wrong cells.
inline void ScoreDocument(const Document& truth, const varn_item& document, ReadingScore& score) {
  if (!IsInvoice(truth.layout)) return;
  score.number.Add(document.get_FieldValue("Numero") == truth.invoice_number);
  score.date.Add(document.get_FieldValue("Fecha") == truth.date);
  score.total.Add(AmountText(document.get_FieldValue("Total")) == truth.total);
  const auto read = TableRows(document);
  for (size_t r = 0; r < std::max(read.size(), truth.rows.size()); ++r) {
    const bool both = r < read.size() && r < truth.rows.size();
    bool row_right = both;
    for (size_t c = 0; c < truth.columns.size(); ++c) {
      std::string got;
      if (both && read[r].count(truth.columns[c])) got = read[r].at(truth.columns[c]);
      const std::string want = r < truth.rows.size() ? truth.rows[r][c] : "";
      const bool ok = both && (c >= 3 ? AmountText(got) == want : got == want);
      score.cells.Add(ok);
      row_right = row_right && ok;
    }
    score.rows.Add(row_right);
  }
}

}  // namespace synthetic
