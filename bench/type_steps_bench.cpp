// The classifying steps of process_batch on generated batches (tests/support/
// SyntheticDocuments.h: three invoice and two letter layouts, shifted, skewed and noised), at
// 200 and 300 dpi: the batch is scanned as one document, read ("OCR"), its triggers found
// ("PRETRIGGERS", three job triggers), split where a known type starts ("TYPESPLIT") and
// typed ("TYPEDETECT") at the confidence level "Auto"; then typed again from scratch at "High
// level". Printed: the share of boundaries and types right beside the targets (98 %, none
// wrong at "High level"), and the pages per second of each step beside the OCR step's (OCR on
// every active core, the other steps on one; the types' samples have their words read once
// before, as after a job's first batch).
//   type_steps_bench [documents per resolution]      (default 60)

#include "BenchStation.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/db/varn_ids.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/ocr/CBatch_processing.h>
#include <core/ocr/TypeDetection.h>
#include <core/users/CoreSecrets.h>
#include <platform/ProcessEnvironment.h>

#include <SyntheticDocuments.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  int junctions = 0, junctions_right = 0, missed = 0, extra = 0;
  int documents = 0, typed_right = 0, typed_wrong = 0, untyped = 0;
  int high_right = 0, high_wrong = 0, high_untyped = 0;
  std::map<std::string, double> pages_per_second;
};

// The job's five types, each with a generated page of its layout as its sample (no words:
// type detection reads them once, as it does for samples made by hand).
std::map<std::string, synthetic::Layout> MakeTypes(varn_client& client, C_Varnex_Job& job, double dpi) {
  std::map<std::string, synthetic::Layout> types;
  synthetic::Generator generator({.dpi = dpi, .seed = 4242});
  for (synthetic::Layout layout : synthetic::kLayouts) {
    C_Varnex_Shared_Type type(client);
    type.name = synthetic::LayoutName(layout) + " " + std::to_string(static_cast<int>(dpi));
    type.Save(job);
    const std::string id = varn_canonical_id(type.GetGuid());
    synthetic::WritePage(job.GetDocTypesDir() + "/" + id + ".png", generator.Make(layout).pages.front());
    types[id] = layout;
  }
  return types;
}

double Run(varn_client& client, C_Varnex_Batch& batch, const std::string& step, size_t pages) {
  CBatch_processing processing(client);
  std::vector<varn_item*> all;
  varn_fs& fs = batch.GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d)
    for (int p = 0; p < fs.get_item(d)->get_item_count(); ++p) all.push_back(fs.get_item(d)->get_item(p));
  const auto start = Clock::now();
  processing.process_batch(&batch, &all, 1, step);
  return pages / std::chrono::duration<double>(Clock::now() - start).count();
}

void AddTrigger(C_Varnex_Job& job, const std::string& name, const std::string& text) {
  C_Varnex_Shared_OCR_Trigger* trigger = job.AddTrigger(name);
  trigger->trigger_name = name;
  trigger->trigger_textexist = text;
  trigger->trigger_area = kTriggerAreaPage;
}

// The layout of the type of the document that holds page `page` of the batch ("" none).
std::map<size_t, std::string> TypeByFirstPage(C_Varnex_Batch& batch, std::set<size_t>& starts) {
  std::map<size_t, std::string> types;
  varn_fs& fs = batch.GetFS();
  size_t page = 0;
  for (int d = 0; d < fs.get_item_count(); ++d) {
    starts.insert(page);
    types[page] = varn_canonical_id(fs.get_item(d)->get_FieldValue("shared_type_id"));
    page += static_cast<size_t>(fs.get_item(d)->get_item_count());
  }
  return types;
}

void Measure(varn_client& client, const std::filesystem::path& folder, double dpi, int count, Figures& figures) {
  // A job per resolution, so that each has one type per layout.
  const std::string job_name = "Bench " + std::to_string(static_cast<int>(dpi));
  C_Varnex_Job job(client, 0);
  job.basedir = job_name;
  job.Save(0);
  const std::map<std::string, synthetic::Layout> types = MakeTypes(client, job, dpi);
  synthetic::Generator generator({.dpi = dpi, .seed = static_cast<unsigned>(dpi)});
  const synthetic::Batch generated = generator.MakeBatch(count);
  const std::vector<const synthetic::Page*> pages = generated.Pages();
  const std::string name = "Tipos " + std::to_string(static_cast<int>(dpi));
  C_Varnex_Batch batch(client, 0, nullptr);
  if (!batch.Load(job_name, name, 0, 0, "created")) return;
  AddTrigger(*batch.GetJob(), "ACME", "ACME SUPPLIES LTD");
  AddTrigger(*batch.GetJob(), "TOTAL", "Total");
  AddTrigger(*batch.GetJob(), "SINCERELY", "Yours sincerely");
  batch.StartNewDoc();
  std::filesystem::create_directories(folder / "pages");
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::string image = (folder / "pages" / (name + std::to_string(p) + ".png")).string();
    synthetic::WritePage(image, *pages[p]);
    batch.AddElementToJob(0, image, "");
  }
  batch.Save("");
  const std::string at = " at " + std::to_string(static_cast<int>(dpi)) + " dpi";
  figures.pages_per_second["OCR" + at] = Run(client, batch, "OCR", pages.size());
  {
    // The samples' words are read once, by the job's first comparison; not counted here.
    TypeDetection warm(client, batch);
    warm.BestMatch(batch.GetFS().get_item(0)->get_item(0));
  }
  for (const char* step : {"PRETRIGGERS", "TYPESPLIT", "TYPEDETECT"})
    figures.pages_per_second[step + at] = Run(client, batch, step, pages.size());

  std::set<size_t> starts;
  std::map<size_t, std::string> typed = TypeByFirstPage(batch, starts);
  const std::set<size_t> truth(generated.boundaries.begin(), generated.boundaries.end());
  for (size_t page = 1; page < pages.size(); ++page) {
    ++figures.junctions;
    const bool expected = truth.count(page) > 0, found = starts.count(page) > 0;
    figures.junctions_right += expected == found;
    figures.missed += expected && !found;
    figures.extra += found && !expected;
  }
  auto score = [&](const std::map<size_t, std::string>& by_page, int& right, int& wrong, int& untyped) {
    for (size_t d = 0; d < generated.documents.size(); ++d) {
      const auto found = by_page.find(generated.boundaries[d]);
      const std::string type = found == by_page.end() ? "" : found->second;
      if (type.empty())
        ++untyped;
      else if (types.count(type) && types.at(type) == generated.documents[d].layout)
        ++right;
      else
        ++wrong;
    }
  };
  figures.documents += static_cast<int>(generated.documents.size());
  score(typed, figures.typed_right, figures.typed_wrong, figures.untyped);

  // "High level", from scratch on the same split.
  varn_fs& fs = batch.GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d) batch.RemoveDocumentType(fs.get_item(d));
  batch.GetJob()->job_types_confidence = TypeDetectionOptions::kHigh;
  Run(client, batch, "TYPEDETECT", pages.size());
  starts.clear();
  score(TypeByFirstPage(batch, starts), figures.high_right, figures.high_wrong, figures.high_untyped);
}

double Percent(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0; }

}  // namespace

int main(int argc, char* argv[]) {
  platform::RestartWithEnvironment("OMP_THREAD_LIMIT", "1", argv);
  const int count = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  auto folder = std::filesystem::temp_directory_path() / ("varn-types-bench-" + CoreSecrets::RandomHex(6));
  std::filesystem::create_directories(folder);
  Figures figures;
  {
    varn_client client;
    if (!OpenBenchStation(client, folder)) return 1;
    std::printf("%d generated documents at 200 and at 300 dpi, %d active cores\n", count, client.GetActiveCores());
    for (double dpi : {200.0, 300.0}) Measure(client, folder, dpi, count, figures);
  }
  std::printf(
      "boundaries right:               %6.2f %% of %d page junctions (target 98 %% or more); %d missed, "
      "%d extra\n",
      Percent(figures.junctions_right, figures.junctions), figures.junctions, figures.missed, figures.extra);
  std::printf(
      "types right at \"Auto\":          %6.2f %% of %d documents (target 98 %% or more); %d wrong, %d "
      "without a type\n",
      Percent(figures.typed_right, figures.documents), figures.documents, figures.typed_wrong, figures.untyped);
  std::printf("types at \"High level\":          %d right, %d wrong (target 0), %d left without a type\n",
              figures.high_right, figures.high_wrong, figures.high_untyped);
  for (const auto& [step, rate] : figures.pages_per_second) std::printf("%-28s %8.2f pages/s\n", step.c_str(), rate);
  std::filesystem::remove_all(folder);
  return 0;
}
