/*
 * Carries a batch's documents through the active converters and then the active output modules,
 * noting the outcome in a report. Run puts the batch's own documents into sources_ under the root
 * name; each converter that succeeds adds its output under its own name, and the modules take
 * their input from the same map. failed_ holds names that gave nothing, so that whatever depends
 * on them is reported instead of run. step_ counts on through both phases. The batch must have a
 * job before StepCount or Run is called, as both dereference it.
 */
#include "ExportChain.h"

#include "OutputComponentFactory.h"
#include "batch/C_Varnex_Batch.h"
#include "batch/varn_fs.h"
#include "job/C_Varnex_Job.h"
#include "log/CoreLog.h"

#include <pugixml.hpp>

namespace {

std::string SourceName(const std::string& parent) { return parent.empty() ? ExportChain::kRoot : parent; }

int ActiveCount(const std::vector<C_Varnex_Job::Module>& modules) {
  int count = 0;
  for (const auto& module : modules) count += module.active ? 1 : 0;
  return count;
}

}  // namespace

ExportChain::ExportChain(varn_client& client, C_Varnex_Batch& batch)
    : client_(client), batch_(batch), report_(batch.GetJobName(), batch.GetBatchName()) {}

int ExportChain::StepCount() const {
  const C_Varnex_Job& job = *batch_.GetJob();
  // An empty chain still counts as 1, the single step that Run reports for it.
  return std::max(1, ActiveCount(job.converters) + ActiveCount(job.output_modules));
}

// Tries an element whose "n" or "name" attribute is "qmv_module", then an element of that name,
// and takes the first non-empty text. A configuration that doesn't parse, or has neither, falls
// back to the identifier.
std::string ExportChain::KindOf(const std::string& configuration, const std::string& progid) {
  pugi::xml_document doc;
  if (doc.load_string(configuration.c_str())) {
    pugi::xpath_node named = doc.select_node("//*[@n='qmv_module' or @name='qmv_module']");
    if (named && *named.node().text().get()) return named.node().text().get();
    pugi::xpath_node element = doc.select_node("//qmv_module");
    if (element && *element.node().text().get()) return element.node().text().get();
  }
  return progid;
}

std::vector<ExportDocument> ExportChain::Filtered(const std::vector<ExportDocument>& documents,
                                                  const std::string& filter) {
  // Any other filter, the empty one included, lets everything through.
  if (filter != "docstatus=error" && filter != "docstatus=validated") return documents;
  const bool with_errors = filter == "docstatus=error";
  std::vector<ExportDocument> chosen;
  // For val_error 0, 2 and 0, "docstatus=error" keeps the second document and
  // "docstatus=validated" the other two. An entry without a document pointer counts as free of
  // errors.
  for (const ExportDocument& document : documents)
    if ((document.document && document.document->val_error != 0) == with_errors) chosen.push_back(document);
  return chosen;
}

std::vector<ExportDocument> ExportChain::BatchDocuments() const {
  std::vector<ExportDocument> documents;
  varn_fs& fs = const_cast<C_Varnex_Batch&>(batch_).GetFS();
  for (int d = 0; d < fs.get_item_count(); ++d) {
    varn_item* document = fs.get_item(d);
    // A document without pages keeps its entry with an empty file list, which is what
    // ReportDocumentsWithoutPages looks for.
    ExportDocument entry{document, kRoot, {}};
    for (int p = 0; p < document->get_item_count(); ++p) entry.files.push_back(document->get_item(p)->get_ImageFile());
    documents.push_back(std::move(entry));
  }
  return documents;
}

// A document without pages, and a batch without any, are errors of the report: the export
// would otherwise report as delivered what holds nothing.
bool ExportChain::ReportDocumentsWithoutPages() {
  const std::vector<ExportDocument>& documents = sources_[kRoot];
  std::size_t empty = 0;
  for (std::size_t d = 0; d < documents.size(); ++d) {
    if (!documents[d].files.empty()) continue;
    report_.Error(kRoot, "Document " + std::to_string(d + 1) + " holds no pages");
    ++empty;
  }
  // One empty document among three gives one error line and false. If all are empty, or there are
  // no documents at all (0 < 0 is false), the line about the whole batch follows.
  if (empty < documents.size()) return empty == 0;
  report_.Error(kRoot, "The batch holds no pages: nothing was delivered");
  return false;
}

int ExportChain::Run(const Progress& progress, const std::function<bool()>& cancelled) {
  // Names left from an earlier run would pass for sources or failures of this one.
  sources_.clear();
  failed_.clear();
  step_ = 0;
  sources_[kRoot] = BatchDocuments();
  report_.Info(kRoot, std::to_string(sources_[kRoot].size()) + " documents in the batch");
  // Nothing without pages is delivered: such a batch fails before any component runs.
  bool ok = ReportDocumentsWithoutPages();
  if (ok) {
    if (tasks_) tasks_->RunBegin(report_);
    ok = RunConverters(progress, cancelled);
    // RunModules stands first in the condition so that it runs even after a converter failed:
    // modules with a sound source still deliver, while the result stays false.
    ok = RunModules(progress, cancelled) && ok;
  }
  // The two phases notice a stop only on reaching another active component, so one requested
  // during the last component is caught here.
  if (cancelled && cancelled()) {
    report_.Error("", "The export was stopped");
    ok = false;
  }
  if (ActiveCount(batch_.GetJob()->output_modules) == 0 && ActiveCount(batch_.GetJob()->converters) == 0) {
    report_.Info("", "The job has no output modules: nothing to deliver");
    progress(0, static_cast<int>(sources_[kRoot].size()), static_cast<int>(sources_[kRoot].size()) - 1, "export");
  }
  // Called after a failed run too, with false as its last argument. The result is worked out
  // afterwards, so an error that these tasks add to the report turns it into 0.
  if (tasks_) tasks_->RunFinish(batch_, report_, ok && !report_.HasErrors());
  const int result = ok && !report_.HasErrors() ? 1 : 0;
  try {
    report_file_ = report_.Write(batch_.GetJob()->GetJobConfigDir(), batch_.GetBatchName(), result);
  } catch (const std::exception& e) {
    // An unwritable report is logged and leaves the result as it is; report_file_ then keeps its
    // previous value.
    LogCoreError("ExportChain::Run", std::string("the export report cannot be written: ") + e.what());
  }
  return result;
}

// Null has two meanings. If the source failed, the line is already reported and the name joins
// failed_, which passes the failure down the chain; if the source is unknown, nothing is reported
// and the caller must do it.
const std::vector<ExportDocument>* ExportChain::SourceOf(const std::string& name, const std::string& parent) {
  const std::string source = SourceName(parent);
  if (failed_.count(source)) {
    report_.Error(name, "Not exported: its source \"" + source + "\" failed");
    failed_.insert(name);
    return nullptr;
  }
  auto found = sources_.find(source);
  if (found != sources_.end()) return &found->second;
  return nullptr;
}

// Converters in chain order: each runs once its source has run, so a converter may feed
// another whatever their order in the job file.
bool ExportChain::RunConverters(const Progress& progress, const std::function<bool()>& cancelled) {
  std::vector<const C_Varnex_Job::Module*> waiting;
  for (const auto& module : batch_.GetJob()->converters)
    if (module.active) waiting.push_back(&module);
  bool ok = true;
  // Goes over the waiting converters until a pass moves none. If B takes from A but stands before
  // it, the first pass skips B and runs A, and the second runs B. A missing source or a circle of
  // parents ends the loop.
  for (bool moved = true; moved && !waiting.empty();) {
    moved = false;
    for (auto it = waiting.begin(); it != waiting.end();) {
      const C_Varnex_Job::Module& module = **it;
      const std::string source = SourceName(module.parent);
      // A failed source counts as settled too; otherwise its dependants would wait and be reported
      // as having no source in the chain.
      if (!failed_.count(source) && !sources_.count(source)) {
        ++it;
        continue;
      }
      it = waiting.erase(it);
      moved = true;
      if (cancelled && cancelled()) return false;
      const std::vector<ExportDocument>* input = SourceOf(module.name, module.parent);
      // Taken even when the converter cannot run, so the later components keep their step numbers.
      const int step = step_++;
      if (!input) {
        ok = false;
        continue;
      }
      const std::string kind = KindOf(module.config, module.progid);
      std::string error;
      std::shared_ptr<IVarn_converter> converter =
          OutputComponentFactory::CreateConverter(client_, kind, module.progid, error);
      std::vector<ExportDocument> output;
      if (!converter) {
        report_.Error(module.name, "The converter kind \"" + kind + "\" is not installed");
      } else {
        converter->LoadConfiguration(module.config);
        if (converter->Convert(batch_, *input, output, report_)) {
          report_.Info(module.name, std::to_string(output.size()) + " documents converted");
          // Adding to a std::map doesn't move its other entries, so input, which points into
          // sources_, can still be read below.
          sources_[module.name] = std::move(output);
          progress(step, static_cast<int>(input->size()), static_cast<int>(input->size()) - 1, module.name);
          continue;
        }
        report_.Error(module.name, "The conversion failed");
      }
      failed_.insert(module.name);
      ok = false;
    }
  }
  for (const C_Varnex_Job::Module* module : waiting) {
    report_.Error(module->name, "Its source \"" + SourceName(module->parent) + "\" is not in the output chain");
    failed_.insert(module->name);
    ok = false;
  }
  return ok;
}

bool ExportChain::RunModules(const Progress& progress, const std::function<bool()>& cancelled) {
  bool ok = true;
  for (const auto& module : batch_.GetJob()->output_modules) {
    if (!module.active) continue;
    if (cancelled && cancelled()) return false;
    const int step = step_++;
    const std::vector<ExportDocument>* input = SourceOf(module.name, module.parent);
    if (!input) {
      // SourceOf has already reported a failed source and marked this module, so only an unknown
      // source needs a line here.
      if (!failed_.count(module.name))
        report_.Error(module.name, "Its source \"" + SourceName(module.parent) + "\" is not in the output chain");
      ok = false;
      continue;
    }
    const std::string kind = KindOf(module.config, module.progid);
    std::string error;
    std::shared_ptr<IVarn_outmod> output = OutputComponentFactory::CreateModule(client_, kind, module.progid, error);
    if (!output) {
      report_.Error(module.name, "The output module kind \"" + kind + "\" is not installed");
      ok = false;
      continue;
    }
    output->LoadConfiguration(module.config);
    // The filter is one of the module's own parameters, so it can be read only after the
    // configuration is loaded. It may leave no documents, and Export is called all the same.
    const std::vector<ExportDocument> documents = Filtered(*input, output->GetParameter("sourcefilters"));
    if (!output->Export(batch_, documents, report_)) {
      report_.Error(module.name, "The delivery failed");
      ok = false;
      // Modules don't depend on one another, so a failed delivery doesn't keep the next ones from
      // running.
      continue;
    }
    report_.Info(module.name, std::to_string(documents.size()) + " documents delivered");
    progress(step, static_cast<int>(documents.size()), static_cast<int>(documents.size()) - 1, module.name);
  }
  return ok;
}
