// The reading steps on generated batches (three invoice and two letter layouts, shifted,
// skewed and noised; tests/support/SyntheticDocuments.h) at 200 and 300 dpi, run as the
// processing server runs them: "IMGPREPRO;DESKEW;OCR;LANG_DETECT;PATTERNREAD;XGRIDREAD", each
// document given its layout's type. Prints how many invoice numbers, dates and totals the
// Zaredor-Udus read right, how many table rows and cells the capture tables read right, and the
// pages per second of each step beside the OCR step's (which runs on every active core).
//   reading_steps_bench [documents per resolution]   (default 30)
// VARN_BENCH_DPI=200 runs one resolution, VARN_BENCH_VERBOSE prints what each invoice read,
// VARN_BENCH_KEEP keeps the pages and their words files.

#include "BenchStation.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/ocr/CBatch_processing.h>
#include <platform/ProcessEnvironment.h>

#include <SyntheticReading.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const std::vector<std::string> kSteps = {"IMGPREPRO", "DESKEW", "OCR", "LANG_DETECT", "PATTERNREAD", "XGRIDREAD"};

// What was read beside the truth (VARN_BENCH_VERBOSE set).
void ShowDocument(const synthetic::Document& truth, const varn_item& document) {
  std::printf("%s: number %s/%s date %s/%s total %s/%s\n", synthetic::LayoutName(truth.layout).c_str(),
              document.get_FieldValue("Numero").c_str(), truth.invoice_number.c_str(),
              document.get_FieldValue("Fecha").c_str(), truth.date.c_str(), document.get_FieldValue("Total").c_str(),
              truth.total.c_str());
  for (const auto& row : synthetic::TableRows(document)) {
    std::string text;
    for (const std::string& column : truth.columns) text += (row.count(column) ? row.at(column) : "?") + " | ";
    std::printf("   read  %s\n", text.c_str());
  }
  for (const auto& row : truth.rows) {
    std::string text;
    for (const std::string& cell : row) text += cell + " | ";
    std::printf("   truth %s\n", text.c_str());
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
  synthetic::ReadingScore score;
  for (size_t d = 0; d < generated.documents.size(); ++d) {
    const synthetic::Document& truth = generated.documents[d];
    varn_item& document = *batch.GetFS().get_item(static_cast<int>(d));
    synthetic::ScoreDocument(truth, document, score);
    if (std::getenv("VARN_BENCH_VERBOSE") && synthetic::IsInvoice(truth.layout)) ShowDocument(truth, document);
  }
  std::printf("\n%d dpi: %zu documents, %d pages (%d invoices)\n", static_cast<int>(dpi), generated.documents.size(),
              pages, score.number.all);
  std::printf("  Zaredor-Udus right   invoice number %5.1f %%  date %5.1f %%  total %5.1f %%   (target >= 95 %%)\n",
              score.number.Percent(), score.date.Percent(), score.total.Percent());
  std::printf("  capture table right  rows %5.1f %% (%d of %d)  cells %5.1f %% (%d of %d)   (target >= 95 %%)\n",
              score.rows.Percent(), score.rows.right, score.rows.all, score.cells.Percent(), score.cells.right,
              score.cells.all);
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
  const auto types = synthetic::ConfigureReadingJob(client, "Bench");
  const std::vector<double> resolutions = std::getenv("VARN_BENCH_DPI")
                                              ? std::vector<double>{std::atof(std::getenv("VARN_BENCH_DPI"))}
                                              : std::vector<double>{200.0, 300.0};
  for (double dpi : resolutions) RunResolution(client, folder, dpi, documents, types);
  if (std::getenv("VARN_BENCH_KEEP"))
    std::printf("\nthe pages and their words are kept in %s\n", folder.c_str());
  else
    std::filesystem::remove_all(folder);
  return 0;
}
