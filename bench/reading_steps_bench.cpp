// The reading steps on generated batches (three invoice and two letter layouts, shifted,
// skewed and noised; tests/support/SyntheticDocuments.h) at 200 and 300 dpi, run as the
// processing server runs them: "IMGPREPRO;DESKEW;OCR;LANG_DETECT;PATTERNREAD;XGRIDREAD", each
// document given its layout's type. Prints how many invoice numbers, dates and totals the
// Zaredor-Udus read right, how many table rows and cells the capture tables read right, and the
// pages per second of each step beside the OCR step's (which runs on every active core).
//   reading_steps_bench [documents per resolution]   (default 30)

#include "BenchStation.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/client/varn_patterns_man.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/varn_user_field_info.h>
#include <core/ocr/CBatch_processing.h>
#include <core/xls/XgridDefinition.h>
#include <core/xls/XgridReading.h>
#include <platform/ProcessEnvironment.h>

#include <tests/support/SyntheticDocuments.h>

#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const std::vector<std::string> kSteps = {"IMGPREPRO", "DESKEW", "OCR", "LANG_DETECT", "PATTERNREAD", "XGRIDREAD"};

// The job's fields, their Zaredor-Udu tables and each invoice layout's label for them.
struct FieldPatterns {
  std::string field, table, token;
  std::string synthetic::LayoutGeometry::*label;
};
const std::vector<FieldPatterns> kFields = {
    {"Numero", "NUMEROS", "%RIGHTCODE%", &synthetic::LayoutGeometry::invoice_number_label},
    {"Fecha", "FECHAS", "%RIGHTDATE%", &synthetic::LayoutGeometry::date_label},
    {"Total", "TOTALES", "%RIGHTAMOUNT%", &synthetic::LayoutGeometry::total_label},
};

// One type per layout; an invoice type gets its capture table, placed as the layout prints it.
std::map<synthetic::Layout, std::string> ConfigureJob(varn_client& client) {
  C_Varnex_Job job(client, 0);
  job.Load("Bench");
  for (const FieldPatterns& f : kFields)
    job.AddUserField(f.field, varn_user_field_info::type_text)->set_property("pattern_list", f.table);
  job.CheckFieldPatternsTriggers();
  job.Save(0);
  varn_patterns_man& patterns = client.patterns_man();
  for (const FieldPatterns& f : kFields) {
    patterns.add_pattern_list(f.table);
    for (synthetic::Layout layout : synthetic::kLayouts)
      if (synthetic::IsInvoice(layout))
        patterns.add_pattern(-1, 0, f.table, synthetic::Geometry(layout).*f.label, "", f.token, "fuz:1", "1", "", "",
                             "", "", "", "", "", "", "", "", "", "", "", 0, 0, 0, 0, 0.0, 0.0, 0);
  }
  std::map<synthetic::Layout, std::string> types;
  for (synthetic::Layout layout : synthetic::kLayouts) {
    C_Varnex_Shared_Type type(client);
    type.name = synthetic::LayoutName(layout);
    type.Save(job);
    types[layout] = type.GetGuid();
    if (!synthetic::IsInvoice(layout)) continue;
    const synthetic::LayoutGeometry& g = synthetic::Geometry(layout);
    const std::string path = XgridDefinition::PathForType(job, "", 1);
    const std::string own = std::filesystem::path(path).parent_path().string() + "/" + type.GetGuid() + "/table1.xml";
    std::filesystem::create_directories(std::filesystem::path(own).parent_path());
    std::ofstream out(own);
    out << "<xaccgrid page_rule=\"0\" start_text=\"" << g.columns[0].title << "\" stop_text=\"" << g.total_label
        << "\" left=\"" << g.columns[0].left + 1.5 << "\"><xaccfields>";
    static const char* kinds[] = {"string", "string", "number", "amount", "amount"};
    for (size_t c = 0; c < g.columns.size(); ++c)
      out << "<xaccfield name=\"" << g.columns[c].title << "\" type=\"" << kinds[c] << "\" left=\"" << g.columns[c].left
          << "\" right=\"" << g.columns[c].right << "\" deleterow_regexpNotFound=\"[0-9]\"/>";
    out << "</xaccfields></xaccgrid>";
  }
  return types;
}

struct Tally {
  int right = 0, all = 0;
  void Add(bool ok) { right += ok ? 1 : 0, ++all; }
  double Percent() const { return all ? 100.0 * right / all : 0; }
};

std::string Amount(const std::string& text) {
  char out[32];
  std::snprintf(out, sizeof out, "%.2f", std::atof(text.c_str()));
  return out;
}

// The rows the document's data file holds, cells by column.
std::vector<std::map<std::string, std::string>> ReadRows(const varn_item& document) {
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

void Compare(const synthetic::Document& truth, varn_item& document, Tally fields[3], Tally& rows, Tally& cells) {
  if (!synthetic::IsInvoice(truth.layout)) return;
  fields[0].Add(document.get_FieldValue("Numero") == truth.invoice_number);
  fields[1].Add(document.get_FieldValue("Fecha") == truth.date);
  fields[2].Add(Amount(document.get_FieldValue("Total")) == truth.total);
  const auto read = ReadRows(document);
  for (size_t r = 0; r < std::max(read.size(), truth.rows.size()); ++r) {
    bool row_right = r < read.size() && r < truth.rows.size();
    for (size_t c = 0; c < truth.columns.size(); ++c) {
      const bool in_both = r < read.size() && r < truth.rows.size();
      const std::string want = r < truth.rows.size() ? truth.rows[r][c] : "";
      std::string got = in_both && read[r].count(truth.columns[c]) ? read[r].at(truth.columns[c]) : "";
      const bool ok = in_both && (c >= 3 ? Amount(got) == want : got == want);
      cells.Add(ok);
      row_right = row_right && ok;
    }
    rows.Add(row_right);
  }
}

void RunResolution(varn_client& client, const std::filesystem::path& folder, double dpi, int documents,
                   const std::map<synthetic::Layout, std::string>& types) {
  synthetic::Generator generator({.dpi = dpi, .seed = static_cast<unsigned>(dpi)});
  const synthetic::Batch generated = generator.MakeBatch(documents);
  C_Varnex_Batch batch(client, 0, nullptr);
  batch.Load("Bench", "Lectura " + std::to_string(static_cast<int>(dpi)), 0, 0, "created");
  int pages = 0;
  for (size_t d = 0; d < generated.documents.size(); ++d) {
    varn_item* document = batch.StartNewDoc();
    const synthetic::Document& truth = generated.documents[d];
    for (size_t p = 0; p < truth.pages.size(); ++p, ++pages) {
      const std::string path =
          (folder / ("d" + std::to_string(d) + "p" + std::to_string(p) + "_" + std::to_string(int(dpi)) + ".png"))
              .string();
      synthetic::WritePage(path, truth.pages[p]);
      batch.AddElementToJob(0, path, "");
    }
    document->set_FieldValue("shared_type_id", types.at(truth.layout), 0);
  }
  CBatch_processing processing(client);
  processing.page_dpi = static_cast<int>(dpi);
  std::map<std::string, double> rates;
  for (const std::string& step : kSteps) {
    const auto start = Clock::now();
    processing.process_batch(&batch, nullptr, 1, step);
    rates[step] = pages / std::chrono::duration<double>(Clock::now() - start).count();
  }
  Tally fields[3], rows, cells;
  for (size_t d = 0; d < generated.documents.size(); ++d)
    Compare(generated.documents[d], *batch.GetFS().get_item(static_cast<int>(d)), fields, rows, cells);
  std::printf("\n%d dpi: %zu documents, %d pages (%d invoices)\n", static_cast<int>(dpi), generated.documents.size(),
              pages, fields[0].all);
  std::printf("  Zaredor-Udus right   invoice number %5.1f %%  date %5.1f %%  total %5.1f %%   (target >= 95 %%)\n",
              fields[0].Percent(), fields[1].Percent(), fields[2].Percent());
  std::printf("  capture table right  rows %5.1f %% (%d of %d)  cells %5.1f %% (%d of %d)   (target >= 95 %%)\n",
              rows.Percent(), rows.right, rows.all, cells.Percent(), cells.right, cells.all);
  std::printf("  pages per second (OCR, the reference, on %d cores: %.2f)\n", client.GetActiveCores(), rates["OCR"]);
  for (const std::string& step : kSteps)
    std::printf("    %-12s %10.2f   %8.1f x OCR\n", step.c_str(), rates[step], rates[step] / rates["OCR"]);
}

}  // namespace

int main(int argc, char** argv) {
  platform::RestartWithEnvironment("OMP_THREAD_LIMIT", "1", argv);
  const int documents = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("reading_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  varn_client client;
  if (!OpenBenchStation(client, folder)) return 1;
  const auto types = ConfigureJob(client);
  for (double dpi : {200.0, 300.0}) RunResolution(client, folder, dpi, documents, types);
  std::filesystem::remove_all(folder);
  return 0;
}
