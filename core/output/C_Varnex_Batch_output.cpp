// The batch's output chain objects and its export.

#include "batch/C_Varnex_Batch.h"

#include "job/C_Varnex_Job.h"
#include "output/ExportChain.h"
#include "output/OutputComponentFactory.h"
#include "output/RootConverter.h"

namespace {

// Stops at the first top-level item with a nonzero val_error; a batch without items gives false.
bool HasErrorDocuments(varn_fs& fs) {
  for (int d = 0; d < fs.get_item_count(); ++d)
    if (fs.get_item(d)->val_error != 0) return true;
  return false;
}

}  // namespace

int C_Varnex_Batch::CacheOutModules() {
  // Cleared before the job is looked at, so a repeated call doesn't double the entries and a batch
  // without a job ends with empty lists.
  out_converters_.clear();
  out_modules_.clear();
  out_errors_.clear();
  if (!job_) return 0;
  out_converters_.push_back({RootConverter::kName, "", std::make_shared<RootConverter>()});
  for (const C_Varnex_Job::Module& module : job_->converters) {
    std::string error;
    auto made = OutputComponentFactory::CreateConverter(client_, ExportChain::KindOf(module.config, module.progid),
                                                        module.progid, error);
    if (!made) {
      // A component that cannot be created costs only its own entry: the error is kept and the
      // loop goes on.
      out_errors_.push_back("The converter " + module.name + " (" + module.progid + ") cannot be created: " + error);
      continue;
    }
    made->LoadConfiguration(module.config);
    out_converters_.push_back({module.name, module.parent.empty() ? RootConverter::kName : module.parent, made});
  }
  for (const C_Varnex_Job::Module& module : job_->output_modules) {
    std::string error;
    auto made = OutputComponentFactory::CreateModule(client_, ExportChain::KindOf(module.config, module.progid),
                                                     module.progid, error);
    if (!made) {
      out_errors_.push_back("The output module " + module.name + " (" + module.progid +
                            ") cannot be created: " + error);
      continue;
    }
    made->LoadConfiguration(module.config);
    out_modules_.push_back({module.name, module.parent.empty() ? RootConverter::kName : module.parent, made});
  }
  // The root converter counts too: with two converters, one of which fails, and one output module
  // the result is 1 + 1 + 1 = 3.
  return static_cast<int>(out_converters_.size() + out_modules_.size());
}

int C_Varnex_Batch::ExportBatch(int test, int /*flag*/, ExportProgress progress, void* context,
                                ExportProgress /*second*/) {
  if (!loaded_ || !job_) return 0;
  // Checked before the chain exists, so a refused batch returns 2 with no task run, no report
  // written and export_result_ unchanged.
  if (job_->batch_out_noclose_with_errors && HasErrorDocuments(fs_)) return 2;
  ExportChain chain(client_, *this);
  chain.SetTasks(ExportTasks(job_->task_OnExportBegin_cfg, job_->task_OnExportFinish_cfg, test != 0));
  const int steps = chain.StepCount();
  bool stopped = false;
  const int result = chain.Run(
      [&](int step, int items, int item, const std::string& text) {
        // The chain counts items from 0 and the callback from 1, so item 4 arrives as 5. Once the
        // callback returns false, stopped stays set; the chain asks for it before each component
        // and not during one.
        if (progress && !progress(nullptr, context, step, steps, items, item + 1, text)) stopped = true;
      },
      [&] { return stopped; });
  export_report_path_ = chain.report_file();
  // A test run leaves the result of the last real export in place, though its report path replaces
  // the earlier one.
  if (!test) export_result_ = result;
  return result;
}
