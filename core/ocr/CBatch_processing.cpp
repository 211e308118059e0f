/*
 * Runs the processing steps of a batch one after another and exports the finished batch.
 * process_batch fixes the list of pages and step names, and RunPageStep sends each name to its
 * method; some work page by page, others on the documents that currently hold those pages. Pages
 * are what is carried from step to step, because a step may split or remove documents. The Run
 * object holds the position that Progress reports to the callback and the process monitor.
 * Cancellation is polled between steps and between items, so work already done is kept.
 */
#include "CBatch_processing.h"

#include "LanguageDetection.h"
#include "PageWordsReader.h"
#include "TriggerActions.h"
#include "TypeDetection.h"
#include "TypeSplit.h"
#include "ZaredoruduReading.h"
#include "batch/C_Varnex_Batch.h"
#include "batch/PageImageSteps.h"
#include "batch/qmk_process_monitor.h"
#include "batch/varn_fs.h"
#include "client/varn_client.h"
#include "job/C_Varnex_Job.h"
#include "job/C_Varnex_Shared_Type.h"
#include "job/varn_masterkey_params.h"
#include "log/CoreLog.h"
#include "ocr/XgridReading.h"  // a step back up: the capture tables are defined with the spreadsheets
#include "output/ExportChain.h"
#include "util/ParallelWork.h"
#include "varn_zone_reader.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

namespace {

// Empty parts are dropped, so "OCR;;FIELDREAD;" gives two steps. Blanks are not trimmed: " OCR"
// would be a different, unknown step name.
std::vector<std::string> Steps(const std::string& text) {
  std::vector<std::string> steps;
  std::stringstream in(text);
  for (std::string step; std::getline(in, step, ';');)
    if (!step.empty()) steps.push_back(step);
  return steps;
}

// Signals the caller's event however processing ends.
struct SignalOnExit {
  varn_event* event;
  ~SignalOnExit() {
    if (event) event->Set();
  }
};

// A document processed with its type's current version and its key's current stamp, and not
// sent back for processing: a run over the whole batch leaves it as it is.
bool IsUpToDate(varn_client& client, C_Varnex_Batch& batch, varn_item* document) {
  // A false answer means the document is processed again. That covers a document without a type,
  // one processed with version 3 when the type is now at 4, and one whose stamp differs from the
  // key's current one.
  C_Varnex_Job* job = batch.GetJob();
  const std::string type_id = document->get_FieldValue("shared_type_id");
  if (!job || type_id.empty() || document->get_FieldValue("doc_status") == "toreprocess") return false;
  const int version = C_Varnex_Shared_Type::GetTypeVersion(*job, type_id);
  // The default "-1" stands for a document never processed; it cannot equal a version, since
  // versions of 0 or less have already been turned away.
  if (version <= 0 || document->get_FieldValue("sys_processed_version", "-1") != std::to_string(version)) return false;
  const std::string masterkey = batch.GetDocMasterKey(document, 0);
  // Without a master key there is no stamp to compare, so the matching version alone decides.
  if (masterkey.empty()) return true;
  varn_masterkey_params params(client, *job);
  return document->get_FieldValue("sysval_MKV") == params.get_key_value(masterkey, "MKV", 0, 1);
}

std::vector<varn_item*> PagesToProcess(varn_client& client, C_Varnex_Batch& batch) {
  std::vector<varn_item*> pages;
  varn_fs& fs = batch.GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    if (IsUpToDate(client, batch, document)) continue;
    for (int p = 0; p < document->get_item_count(); ++p) pages.push_back(document->get_item(p));
  }
  return pages;
}

}  // namespace

// One run's place: which step of how many, for the progress texts and monitor rows.
struct CBatch_processing::Run {
  Run(C_Varnex_Batch& run_batch, int run_steps) : batch(run_batch), steps(run_steps) {}
  C_Varnex_Batch& batch;
  int steps;
  int step = 0;
  // RunPageStep sets this to the number of pages; ForEachDocument replaces it with the number of
  // documents.
  int items = 0;
  std::string name;
};

CBatch_processing::CBatch_processing(varn_client& client) : client_(client) {}

// An unset callback means the run cannot be cancelled.
bool CBatch_processing::Cancelled() { return cancel_ && cancel_(); }

// The callback gets step and item counted from 0, the monitor text counts from 1: step 0 of 3 with
// item 4 of 10 is written as 1, 3, 5, 10.
void CBatch_processing::Progress(Run& run, int item, const std::string& text) {
  if (progress_) progress_(run.steps, run.step, run.items, item, text);
  const std::string batch_id = run.batch.GetGuid();
  const std::string job_id = run.batch.GetJob() ? run.batch.GetJob()->GetGuid() : std::string();
  qmk_process_monitor::add_event(client_, job_id, batch_id,
                                 qmk_process_monitor::item_text(run.step + 1, run.steps, item + 1, run.items), text);
}

int CBatch_processing::process_batch(C_Varnex_Batch* batch, const std::vector<varn_item*>* pages, int /*flag*/,
                                     const std::string& steps) {
  // Declared first and so destroyed last: the event is set on the early return too, and after
  // result_status_ has its final value.
  SignalOnExit signal{completion_event};
  result_status_.clear();
  if (!batch || !batch->IsLoaded()) return 0;
  // Pages named by the caller are taken as they are, even from documents that are up to date; only
  // a run over the whole batch filters them.
  const std::vector<varn_item*> chosen = pages ? *pages : PagesToProcess(client_, *batch);
  // Steps passed by the caller take precedence; the job's own list is used only when none were
  // passed.
  std::vector<std::string> names = Steps(steps.empty() && batch->GetJob() ? batch->GetJob()->processing_steps : steps);
  if (names.empty()) names.push_back("FIELDREAD");  // a job without chosen steps still gets its fields read
  qmk_process_monitor::clear_batch(client_, batch->GetGuid());
  Run run{*batch, static_cast<int>(names.size())};
  for (; run.step < run.steps; ++run.step) {
    if (Cancelled()) {
      result_status_ = "cancelled";
      // A cancelled run also returns 1, so only result_status_ tells it from a complete one. 0 is
      // kept for a batch that is missing or not loaded.
      return 1;
    }
    run.name = names[static_cast<size_t>(run.step)];
    RunPageStep(run, run.name, chosen);
  }
  // Asked once more because a cancel during the last step ends that step early without passing the
  // check at the top of the loop.
  result_status_ = Cancelled() ? "cancelled" : "processed";
  return 1;
}

void CBatch_processing::RunPageStep(Run& run, const std::string& step, const std::vector<varn_item*>& pages) {
  // Must be set before the step starts: ReadFields uses it as its loop bound.
  run.items = static_cast<int>(pages.size());
  if (step == "OCR") return ReadPageWords(run, pages);
  if (step == "FIELDREAD") {
    varn_zone_reader reader;
    return ReadFields(run, pages, reader);
  }
  if (step == "TYPEDETECT") return DetectTypes(run, pages);
  if (step == "PRETRIGGERS") return RunTriggers(run, pages);
  if (step == "TYPESPLIT") return SplitByTypes(run, pages);
  if (step == "LANG_DETECT") return DetectLanguages(run, pages);
  if (step == "PATTERNBTREAD" || step == "PATTERNREAD") return ReadPatterns(run, pages, step == "PATTERNBTREAD");
  if (step == "XGRIDREAD") return ReadTables(run, pages);
  if (step == "DESKEW") return ChangePageImages(run, PageImageStep::Deskew, pages);
  if (step == "CROP") return ChangePageImages(run, PageImageStep::Crop, pages);
  if (step == "IMGPREPRO") return ChangePageImages(run, PageImageStep::Prepare, pages);
  // An unknown name is logged and passed over, so the remaining steps still run.
  LogCoreError("CBatch_processing::process_batch", "the step " + step + " is not available; skipped");
}

void CBatch_processing::ChangePageImages(Run& run, PageImageStep step, const std::vector<varn_item*>& all_pages) {
  // The pages' files change on the threads, their fields here once each is done.
  std::vector<varn_item*> pages;
  std::vector<PageImageTask> tasks;
  for (varn_item* page : all_pages) {
    // Pages that yield no task are left out, and `pages` and `tasks` grow together so that one
    // index serves both.
    if (std::optional<PageImageTask> task = run.batch.PageImageTaskOf(*page, step)) {
      pages.push_back(page);
      tasks.push_back(std::move(*task));
    }
  }
  // Sized before the threads start, so each task writes to its own element and the vector never
  // moves.
  std::vector<PageImageOutcome> outcomes(tasks.size());
  int finished = 0;
  ParallelWork(client_.GetActiveCores())
      .Run(
          tasks.size(), [&](std::size_t index) { outcomes[index] = RunPageImageTask(tasks[index]); },
          [&](std::size_t index) {
            run.batch.ApplyPageImageOutcome(pages[index], outcomes[index]);
            Progress(run, finished++, run.name + " " + pages[index]->get_guid());
          },
          [this] { return Cancelled(); });
}

// Looks up each page's present parent, so a later step sees the documents an earlier split
// created. Each document appears once, in the order of its first page; pages without a parent are
// skipped.
std::vector<varn_item*> CBatch_processing::DocumentsOf(Run& run, const std::vector<varn_item*>& pages) {
  varn_fs& fs = run.batch.GetFS();
  std::vector<varn_item*> documents;
  std::set<varn_item*> seen;
  for (varn_item* page : pages) {
    varn_item* document = fs.find_item_parent(page, 0);
    if (document && seen.insert(document).second) documents.push_back(document);
  }
  return documents;
}

// The frame of the document steps. The list is fixed before the loop, so documents that the body
// creates are not visited in this step, and without a job the step does nothing.
void CBatch_processing::ForEachDocument(Run& run, const std::vector<varn_item*>& pages,
                                        const std::function<void(varn_item*)>& body) {
  if (!run.batch.GetJob()) return;
  const std::vector<varn_item*> documents = DocumentsOf(run, pages);
  run.items = static_cast<int>(documents.size());
  for (int i = 0; i < run.items && !Cancelled(); ++i) {
    varn_item* document = documents[static_cast<size_t>(i)];
    const std::string guid = document->get_guid();  // the body may remove the document
    try {
      body(document);
    } catch (const std::exception& e) {
      // One document's failure is recorded on it and the run goes on with the next.
      document->set_FieldValue("sys_processing_error", run.name + ": " + e.what(), 0);
      LogCoreError("CBatch_processing::process_batch", run.name + " on document " + guid + ": " + e.what());
    }
    Progress(run, i, run.name + " " + guid);
  }
}

void CBatch_processing::DetectTypes(Run& run, const std::vector<varn_item*>& pages) {
  if (!run.batch.GetJob()) return;
  TypeDetection detection(client_, run.batch);
  TriggerActions actions(client_, run.batch);
  ForEachDocument(run, pages, [&](varn_item* document) {
    // The parts a type's trigger splits off are typed in turn (each smaller than the one it
    // left, so the walk ends).
    for (std::vector<varn_item*> waiting{document}; !waiting.empty();) {
      varn_item* next = waiting.back();
      // The vector is used as a stack: parts just split off are handled before any that were
      // already waiting.
      waiting.pop_back();
      detection.DetectDocument(next);
      C_Varnex_Shared_Type type(client_);
      const std::string type_id = next->get_FieldValue("shared_type_id");
      // Without a type that loads there is no trigger to run, so the document stays as detection
      // left it.
      if (type_id.empty() || !type.Load(*run.batch.GetJob(), type_id)) continue;
      const std::vector<varn_item*> parts = actions.RunAfterType(next, type);
      // The first part is not queued again. The others go in backwards because the walk takes from
      // the end: parts A, B, C are pushed as C, B, so B is typed before C. The size check also
      // keeps rend() - 1 from being formed on an empty list.
      if (parts.size() > 1) waiting.insert(waiting.end(), parts.rbegin(), parts.rend() - 1);
    }
  });
}

void CBatch_processing::RunTriggers(Run& run, const std::vector<varn_item*>& pages) {
  TriggerActions actions(client_, run.batch);
  ForEachDocument(run, pages, [&](varn_item* document) { actions.RunDocument(document); });
}

void CBatch_processing::SplitByTypes(Run& run, const std::vector<varn_item*>& pages) {
  if (!run.batch.GetJob()) return;
  TypeDetection detection(client_, run.batch);
  TypeSplit split(run.batch, detection);
  // The split gets the same detection object for all documents of the step.
  ForEachDocument(run, pages, [&](varn_item* document) { split.SplitDocument(document); });
}

void CBatch_processing::DetectLanguages(Run& run, const std::vector<varn_item*>& pages) {
  ForEachDocument(run, pages, [](varn_item* document) {
    std::string trace;
    LanguageDetection::DetectDocument(document, trace);
    LogCoreInfo("CBatch_processing::process_batch", "LANG_DETECT " + trace);
  });
}

void CBatch_processing::ReadPatterns(Run& run, const std::vector<varn_item*>& pages, bool before_type) {
  if (!run.batch.GetJob()) return;
  ZaredoruduReading reading(client_, run.batch);
  ForEachDocument(run, pages, [&](varn_item* document) { reading.ReadDocument(document, before_type); });
}

void CBatch_processing::ReadTables(Run& run, const std::vector<varn_item*>& pages) {
  if (!run.batch.GetJob()) return;
  XgridReading reading(run.batch, page_dpi);
  ForEachDocument(run, pages, [&](varn_item* document) { reading.ReadDocument(document); });
}

void CBatch_processing::ReadPageWords(Run& run, const std::vector<varn_item*>& all_pages) {
  // A page whose words came from its PDF's own text layer keeps them.
  std::vector<varn_item*> pages;
  std::error_code error;
  // Both conditions are needed to skip a page: one marked as having a text layer is read again
  // when its words file is gone.
  for (varn_item* page : all_pages)
    if (page->get_FieldValue("OCR") != "varn_ascii2hocr" || !std::filesystem::exists(page->get_WordsFile(), error))
      pages.push_back(page);
  std::vector<PageWordsReader::Page> files;
  // `files` keeps the order of `pages`, because the callback finds its page through done.index. A
  // page without an ImageDpi value is passed with 0.
  for (varn_item* page : pages)
    files.push_back({page->get_ImageFile(), page->get_WordsFile(),
                     LanguageDetection::OcrLanguagesOf(run.batch.GetFS().find_item_parent(page, 0)),
                     std::atoi(page->get_FieldValue("ImageDpi").c_str())});
  int finished = 0;
  PageWordsReader reader(client_.GetActiveCores());
  reader.Run(
      files,
      [&](const PageWordsReader::Done& done) {
        varn_item* page = pages[done.index];
        // A failed page keeps its earlier OCR value and is logged, and the remaining pages go on.
        if (done.error.empty())
          page->set_FieldValue("OCR", "tesseract", 0);
        else
          LogCoreError("CBatch_processing::process_batch", done.error);
        Progress(run, finished++, "OCR " + page->get_guid());
      },
      [this] { return Cancelled(); });
}

void CBatch_processing::ReadFields(Run& run, const std::vector<varn_item*>& pages, varn_zone_reader& reader) {
  // The first pass gives every page a words file before any field is read, since a document's
  // fields may need pages further on in the list. Existing words files are kept.
  for (int i = 0; i < run.items && !Cancelled(); ++i) {
    varn_item* page = pages[static_cast<size_t>(i)];
    if (!std::filesystem::exists(page->get_WordsFile())) reader.WritePageWords(page);
    Progress(run, i, "FIELDREAD " + page->get_guid());
  }
  for (varn_item* document : DocumentsOf(run, pages)) {
    // Documents finished before the cancel keep their fields and their sys_processed mark.
    if (Cancelled()) return;
    ReadDocumentFields(run.batch, document, reader);
  }
}

void CBatch_processing::ReadDocumentFields(C_Varnex_Batch& batch, varn_item* document, varn_zone_reader& reader) {
  std::string type_id = document->get_FieldValue("shared_type_id");
  if (type_id.empty() || !batch.GetJob()) return;
  C_Varnex_Shared_Type type(client_);
  // Leaving here also leaves sys_processed unset, so a document without a loadable type is not
  // marked.
  if (!type.Load(*batch.GetJob(), type_id)) return;
  for (const auto& field : type.fields)
    if (field->has_zone && field->IsOcrEnabled())
      type.ReadOCRFields(document, field->datafield, &batch, reader, page_dpi);
  // Set even when the type has no zone field with OCR enabled: it tells that the pass was
  // completed, not that a value was found.
  document->set_FieldValue("sys_processed", "true", 0);
}

int CBatch_processing::export_batch(C_Varnex_Batch* batch, const std::vector<varn_item*>* /*pages*/, int /*flag*/) {
  result_status_.clear();
  if (!batch || !batch->IsLoaded() || !batch->GetJob()) return 0;
  qmk_process_monitor::clear_batch(client_, batch->GetGuid());
  ExportChain chain(client_, *batch);
  const C_Varnex_Job& job = *batch->GetJob();
  // The tasks must be set before StepCount is asked, because the count goes into the Run below.
  chain.SetTasks(ExportTasks(job.task_OnExportBegin_cfg, job.task_OnExportFinish_cfg, false));
  Run run{*batch, chain.StepCount()};
  const int result = chain.Run(
      [&](int step, int items, int item, const std::string& text) {
        // The chain keeps its own position; it is copied into the Run so that Progress reports
        // exports the same way as processing steps.
        run.step = step;
        run.items = items;
        Progress(run, item, text);
      },
      [this] { return Cancelled(); });
  // Stored on the batch whatever the result, while the documents are marked as exported only on
  // exactly 1.
  batch->SetExportResult(result);
  if (result == 1) {
    varn_fs& fs = batch->GetFS();
    for (int i = 0; i < fs.get_item_count(); ++i) fs.get_item(i)->set_FieldValue("doc_status", "exported", 0);
  }
  // Success is tested first, so a cancel that arrives after the chain has finished still reports
  // "exported".
  result_status_ = result == 1 ? "exported" : Cancelled() ? "cancelled" : "export_error_status";
  return result;
}
