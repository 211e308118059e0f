/*
 * Carries each task through its steps in one Run: LoadJob, CreateModule and WaitForPendingInput
 * fill in the job, module, pending path and count, BatchName turns these into a name, and
 * OpenBatch, Import and CloseBatch work on the batch. A step that fails ends its own task, and the
 * loop goes on with the next one. CheckHotfolders has to come first, because it sets the folder
 * from which the import's log paths are built. Batches left in "increation" take a separate way
 * through RecoverBatch, which joins the normal one in FinishBatch.
 */
#include "HotfolderTasks.h"

#include "../BatchServerContext.h"
#include "../PassClient.h"
#include "HotfolderLock.h"
#include "InputServerLog.h"
#include "IntakeStep.h"
#include "TimeFrameList.h"

#include <common/DateUtils.h>
#include <common/FileListing.h>
#include <common/FileUtils.h>
#include <common/PathUtils.h>
#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/IntakeRecord.h>
#include <core/batch/qmk_batch.h>
#include <core/batch/varn_item.h>
#include <core/db/qmk_recordset.h>
#include <core/job/C_Varnex_Job.h>
#include <core/job/Chotfolder_task.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/log/TaskLog.h>
#include <core/users/qmv_user.h>
#include <inputmodules/IVarnInputModule.h>
#include <platform/CPluginLoader.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace {

// A marker and not a real name: OpenBatch compares against it to create a new batch instead of
// loading one by name.
constexpr const char* kDefaultName = "<default>";
// Values of the task's mode. BatchName also tests for 1, and for a mode outside these three it
// takes the task's own batch_name.
constexpr int kDirectoryMode = 2;
constexpr int kFileMode = 3;

std::string Now(const char* format) { return FormatLocalTime(std::time(nullptr), format); }

}  // namespace

// The task is held by reference, so a Run must not outlive the task it was made from. The batch
// may hold a raw pointer to the job; being declared last it is destroyed first, while the job
// still exists.
struct HotfolderTasks::Run {
  explicit Run(const Chotfolder_task& running) : task(running) {}
  const Chotfolder_task& task;
  C_PreciseTimer timer{false};
  std::unique_ptr<C_Varnex_Job> job;
  platform::CPluginPtr<IVarnInputModule> module;
  std::string progid;
  long count = 0;
  std::string directory;     // directory mode: the pending directory
  std::string script_value;  // directory mode: the value after "|"; file mode: the file
  std::string file;          // file mode: the pending file
  std::unique_ptr<C_Varnex_Batch> batch;
};

HotfolderTasks::HotfolderTasks(BatchServerContext& context, PassClient& pass) : context_(context), pass_(pass) {}

HotfolderTasks::~HotfolderTasks() = default;

// Each line is logged under "CheckHotfolders", whichever method wrote it, so the line number is
// what tells the callers apart.
void HotfolderTasks::Log(const std::string& text, int line) { WriteServerLog(context_, text, "CheckHotfolders", line); }

bool HotfolderTasks::CheckHotfolders(bool recover) {
  folder_ = Chotfolder_task::TaskFolder(pass_.client());
  CreateFolderTree(folder_);
  // The paths below are made by plain concatenation, so the separator must be in place before the
  // lock file and the task files are named.
  AddPathSeparator(folder_);
  // Held by this local until the function returns, by whichever return, so it covers the recovery
  // and the task runs.
  std::optional<HotfolderLock> lock = HotfolderLock::Take(folder_ + "hotfolder.lock");
  if (!lock) {
    Log("Varnex Service already running on other process", __LINE__);
    return false;
  }
  // Under the lock: a batch filling now belongs to no other server's task.
  if (recover) RecoverInterruptedImports();
  Log("Checking hotfolders: " + Now("%Y-%m-%d-%H:%M:%S"), __LINE__);
  std::vector<std::string> files;
  ListFiles(folder_ + "*.hotfolder.xml", files, false, 0, "", "");
  // The tasks are loaded before the first one runs. What UpdateTask stores during the loop goes to
  // a copy of its own and does not change these.
  std::vector<Chotfolder_task> tasks;
  for (const std::string& file : files) {
    // Two endings come off: "scans.hotfolder.xml" becomes "scans.hotfolder" and then "scans", the
    // name that Load expects.
    const std::string name = GetFileTitlePart(GetFileTitlePart(file));
    Chotfolder_task task(pass_.client());
    if (task.Load(name)) {
      Log("Loaded hotfolder: " + name, __LINE__);
      tasks.push_back(task);
    } else {
      Log("Error Loading hotfolder: " + name, __LINE__);
    }
  }
  for (const Chotfolder_task& task : tasks) {
    // True even when stopped early: the result says that the lock was held and any recovery asked
    // for was run, not that the tasks were.
    if (context_.stop_event.IsSet()) return true;
    if (!task.enabled || task.paused) continue;
    TimeFrameList frames;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Empty time frames, or a text that Parse rejects, do not restrict the task. It is skipped
    // only when the text parses and the local time lies outside it.
    if (!task.time_frames.empty() && frames.Parse(task.time_frames) && !frames.Contains(local)) {
      Log("Hotfolder : <<" + task.name + ">> is not in timeframe:" + task.time_frames, __LINE__);
      continue;
    }
    Log("Running hotfolder: <<" + task.name + ">>  job: <<" + task.JobName() + ">>", __LINE__);
    RunHotfolderTask(task);
  }
  return true;
}

// Returns 1 whether the task imported or gave up early, so the result carries no outcome.
int HotfolderTasks::RunHotfolderTask(const Chotfolder_task& task) {
  Log("Executing hotfolder task: " + task.name, __LINE__);
  Run run(task);
  run.timer.StartTimer();
  if (!LoadJob(run) || !CreateModule(run) || !WaitForPendingInput(run)) return 1;
  // The wait can span several security delays, so the job is loaded anew and the batch is opened
  // with the job as it is now.
  if (!LoadJob(run)) return 1;
  Log(LogFormat("***************************** Starting task '%s' job: '%s'", task.name.c_str(),
                task.JobName().c_str()),
      __LINE__);
  run.module = {};  // the core makes its own through the batch
  if (!OpenBatch(run, BatchName(run))) return 1;
  Import(run);
  CloseBatch(run);
  return 1;
}

bool HotfolderTasks::LoadJob(Run& run) {
  run.job = std::make_unique<C_Varnex_Job>(pass_.client(), 0);
  if (run.job->Load(run.task.job_reference, "", 0, 0)) return true;
  Log("Job can't be loaded: " + run.task.job_reference, __LINE__);
  return false;
}

// The scanner and generated-images modules are not built here: like any module that cannot
// be created, they leave the task undone.
bool HotfolderTasks::CreateModule(Run& run) {
  const InputModuleType type = InputModuleOfType(run.task.module_type);
  run.progid = type.progid;
  if (run.progid.empty()) return false;
  auto made = platform::CPluginLoader().CreateByProgId<IVarnInputModule>(type.progid, IID_IVarnInputModule,
                                                                         type.known_clsid, kVarnStdInputLibrary);
  if (!made) {
    CNFLogAv("varn_input_server.exe", "RunHotfolderTask")
        .syslog("varn_input_server", __LINE__, CNFLogAv::kError, made.error);
    return false;
  }
  run.module = std::move(made.object);
  return true;
}

// Asks the module once and stores the count with the directory or file, by mode. A repeated call
// overwrites the earlier answer, so BatchName and Import work with the last one.
bool HotfolderTasks::AskPending(Run& run) {
  Log(LogFormat("Checking pending files module: <<%s>>, configuration: <<%s>>", run.progid.c_str(),
                run.task.module_configuration.c_str()),
      __LINE__);
  run.count = 0;
  if (run.task.mode == kDirectoryMode) {
    std::string answer;
    run.module->GetPendingDirectory(run.task.module_configuration, answer, run.count);
    // An answer of "/in/a|42" gives the directory "/in/a" and the script value "42". Without a
    // bar, find returns npos, so substr takes the whole answer and the script value stays empty.
    const size_t bar = answer.find('|');
    run.directory = answer.substr(0, bar);
    run.script_value = bar == std::string::npos ? "" : answer.substr(bar + 1);
  } else if (run.task.mode == kFileMode) {
    run.module->GetPendingFile(run.task.module_configuration, run.file, run.count);
    run.script_value = run.file;
  } else {
    run.module->GetPendingCount(run.task.module_configuration, run.count);
  }
  if (run.count < 1) {
    Log("No files to process", __LINE__);
    return false;
  }
  if (run.count < run.task.minimum_files) {
    Log(LogFormat("Minimun files (found %d, minimun %d) not reached, ignoring", int(run.count), run.task.minimum_files),
        __LINE__);
    return false;
  }
  return true;
}

// The import starts only after a delay that ends with the count it started with.
bool HotfolderTasks::WaitForPendingInput(Run& run) {
  // Stands for no count seen yet. With a delay of 10 and counts of 3, 5 and 5, the first 3 waits,
  // the 5 differs and waits again, and the second 5 matches and lets the import start. With a
  // delay below 1 the first count is accepted at once. A count that drops below the minimum during
  // the wait ends it with false.
  long previous = -1;
  while (AskPending(run)) {
    if (previous >= 0 && previous != run.count) Log("New files found, delay again", __LINE__);
    if (run.task.security_delay < 1 || run.count == previous) return true;
    if (!WaitSecurityDelay(run, int(run.count))) return false;
    previous = run.count;
  }
  return false;
}

bool HotfolderTasks::WaitSecurityDelay(Run& run, int count) {
  const int delay = run.task.security_delay;
  if (run.task.mode == kDirectoryMode)
    Log(LogFormat("%d files found in directory %s, waiting start security delay %d", count, run.directory.c_str(),
                  delay),
        __LINE__);
  else if (run.task.mode == kFileMode)
    Log(LogFormat("%d files found in directory %s, waiting start security delay %d", 1, run.file.c_str(), delay),
        __LINE__);
  else
    Log(LogFormat("%d files found, waiting start security delay %d sc", count, delay), __LINE__);
  // One outer round lasts about a second, made of 100 waits of 10 ms, so that a stop request ends
  // the delay promptly instead of after the full time. The countdown is logged at multiples of 5:
  // a delay of 12 reports 10 and then 5.
  for (int left = delay; left > 0; --left) {
    if (left % 5 == 0) Log(LogFormat("%d sc to go", left), __LINE__);
    for (int step = 0; step < 100; ++step)
      if (context_.stop_event.WaitFor(std::chrono::milliseconds(10))) return false;
  }
  return true;
}

// In directory and file mode a naming setting of 0 takes the name from the pending path, 1 asks
// for a default batch, and other values run the task's script on the script value from AskPending.
std::string HotfolderTasks::BatchName(Run& run) {
  const Chotfolder_task& task = run.task;
  if (task.mode == kDirectoryMode) {
    if (task.directory_naming == 0) return PathElement(run.directory, -1);
    if (task.directory_naming == 1) return kDefaultName;
    return NamingScript(task.directory_naming_script, run.script_value);
  }
  if (task.mode == kFileMode) {
    if (task.file_naming == 0) return GetFileTitlePart(run.file);
    if (task.file_naming == 1) return kDefaultName;
    return NamingScript(task.file_naming_script, run.script_value);
  }
  return task.mode == 1 ? kDefaultName : task.batch_name;
}

// The input is the script's single argument and its first output becomes the name; further outputs
// are ignored. A failed run and a run without output are both logged and give an empty string.
std::string HotfolderTasks::NamingScript(const std::string& script, const std::string& input) {
  std::vector<std::string> outputs;
  std::string error;
  if (!pass_.client().RunVBScriptProc(script, "HotFolder_BatchName", "hotfoldertasks", {input}, outputs, error)) {
    Log("Error VBScript HotFolder_BatchName: " + error, __LINE__);
    return "";
  }
  if (outputs.empty()) {
    Log("Error VBScript HotFolder_BatchName: invalid batch name generated", __LINE__);
    return "";
  }
  return outputs.front();
}

// The default marker creates a batch tied to the job, and its name is read back after the save.
// Other names are expanded by ParseVarnString first and then loaded. Both ways save with
// "increation", the status that RecoverInterruptedImports selects after a killed run.
bool HotfolderTasks::OpenBatch(Run& run, const std::string& requested) {
  const std::string& reference = run.task.job_reference;
  if (context_.stop_event.IsSet()) return false;
  if (requested == kDefaultName) {
    run.batch = std::make_unique<C_Varnex_Batch>(pass_.client(), 0, run.job.get());
    run.batch->SetEdited();
    run.batch->SetOrigin(kOriginHotfolderTask);
    if (!run.batch->Save("increation")) {
      Log("Batch can't be created: " + reference + "," + requested, __LINE__);
      return false;
    }
    Log("Using batch name: " + run.batch->GetBatchName(), __LINE__);
  } else {
    Log("Using batch name: " + requested, __LINE__);
    const std::string name = pass_.client().ParseVarnString(requested, nullptr, nullptr);
    Log("Loading batch: " + name + " job: " + reference, __LINE__);
    run.batch = std::make_unique<C_Varnex_Batch>(pass_.client(), 0, nullptr);
    if (!run.batch->Load(reference, name, 0, 0, "increation")) {
      // The lock case differs in the log text alone; either way the batch is dropped and the task
      // ends for this pass.
      const bool locked = run.batch->GetLastLoadError() == C_Varnex_Batch::load_locked;
      Log((locked ? "Batch can't be loaded (locked): " : "Batch can't be created: ") + reference + "," + name,
          __LINE__);
      run.batch.reset();
      return false;
    }
    run.batch->SetName(name);
    // A batch that already has an origin keeps it, so adding files to it does not relabel it as a
    // hot-folder batch.
    if (run.batch->GetOrigin() == 0) run.batch->SetOrigin(kOriginHotfolderTask);
    if (!run.batch->Save("increation")) {
      Log("Batch can't be loaded: " + reference + "," + name, __LINE__);
      run.batch.reset();
      return false;
    }
  }
  run.batch->db_sync_batch();
  // Reached only once the batch is saved, in both branches, so failed attempts leave the job's
  // batch naming alone.
  run.job->BatchName_Inc();
  return true;
}

// Loads the stored task again and changes just these fields, since the task used during a run is
// const and may be older than the stored one. `pause` can only set the flag; false leaves it as it
// was. A task that no longer loads is skipped without a log line.
void HotfolderTasks::UpdateTask(const std::string& name, const std::string& message, bool pause) {
  Chotfolder_task task(pass_.client());
  if (!task.Load(name)) return;
  task.last_message = message;
  task.last_run = std::time(nullptr);
  if (pause) task.paused = true;
  if (!task.Save(name)) Log("Error saving hotfolder: " + name + ": " + task.last_error(), __LINE__);
}

void HotfolderTasks::Import(Run& run) {
  const Chotfolder_task& task = run.task;
  C_Varnex_Batch& batch = *run.batch;
  Log(LogFormat("Executing hotfolder configuration:'%s' (%d files)", task.name.c_str(), int(run.count)), __LINE__);
  UpdateTask(task.name, LogFormat("Starting import %d files found", int(run.count)), false);
  const std::string log_folder = folder_ + task.name + "_Log";
  CreateFolderTree(log_folder);
  const std::string log_path = log_folder + "/" + Now("%Y-%m-%d.txt");
  // The log, the cancel test and the step are set before InputStart so that they are in place
  // while it imports. The cancel test captures this object, which outlives the batch because the
  // batch belongs to the Run in RunHotfolderTask.
  batch.SetTaskLog(log_path, &WriteTaskLogLine);
  batch.SetInputCancel([this] { return context_.stop_event.IsSet(); });
  batch.SetInputStep(&IntakeStep);
  // With the configuration "cfg" and the directory "/in/a" the finished text is
  // "cfg#directory=/in/a#hotfoldermode=true#batchCreationMode=2".
  std::string parameters = task.module_configuration;
  int files = int(run.count);
  if (task.mode == kDirectoryMode) {
    Log(LogFormat("Directory mode:'%s' (%d files)", run.directory.c_str(), int(run.count)), __LINE__);
    parameters += "#directory=" + run.directory;
  } else if (task.mode == kFileMode) {
    Log(LogFormat("File mode:'%s' (%d files)", run.file.c_str(), 1), __LINE__);
    parameters += "#file=" + run.file;
    // One file is imported in this mode, so the messages say 1 even if the module counted more.
    files = 1;
  }
  const std::string importing = LogFormat("Importing %d files", files);
  UpdateTask(task.name, importing, false);
  parameters += "#hotfoldermode=true";
  parameters += LogFormat("#batchCreationMode=%d", task.mode);
  batch.InputStart(task.module_type, parameters, 1);
  WriteTaskLogLine(log_path, "varn_input_server", "OK", "ImportToBatch:" + batch.GetBatchName(), importing, "");
  // Saved ahead of the error test, so the batch of a failed import is stored too.
  batch.Save("");
  // An import error pauses the task only when pause_on_error is 1; otherwise the run goes on as
  // after a normal import. Both ways return to RunHotfolderTask, which closes the batch.
  if (batch.HasImportError() && task.pause_on_error == 1) {
    ImportFailed(run);
    return;
  }
  batch.UpdateCounters();
  if (!context_.stop_event.IsSet())
    Log(LogFormat("Finished batch '%s/%s' (%d Pending documents, %d errors)", task.JobName().c_str(),
                  batch.GetBatchName().c_str(), batch.batch_documents(), batch.batch_errors()),
        __LINE__);
}

void HotfolderTasks::ImportFailed(Run& run) {
  const Chotfolder_task& task = run.task;
  C_Varnex_Batch& batch = *run.batch;
  Log("Error importing files, the HotFolder task will be paused", __LINE__);
  UpdateTask(task.name, batch.GetImportErrorText(), true);
  WriteTaskLogLine(folder_ + task.name + "_Log/" + Now("%Y-%m-%d.txt"), "varn_input_server", "ERROR",
                   "Error importing files, the HotFolder task will be paused:" + batch.GetBatchName(),
                   batch.GetImportErrorText(), "");
  // The pause has been handled by now and does not depend on the mail: a task without mail, or a
  // mail that cannot be sent, changes nothing about it.
  if (!task.mail_on_error) return;
  Log("Sending email to administrator", __LINE__);
  std::string computer;
  GetComputerNameString(computer);
  // The translated text itself serves as the format, so each translation must keep exactly one
  // "%s", for the task name.
  const std::string body =
      LogFormat(
          pass_.client()._loc("El trabajo de HotFolder: \"%s\" se ha pausado debido a un error de importación").c_str(),
          task.name.c_str()) +
      LogFormat(": \r\n\r\n\tServer: %s\r\n\tDate: %s\r\n\tError: %s", computer.c_str(),
                Now("%Y/%m/%d %H:%M:%S").c_str(), batch.GetImportErrorText().c_str());
  std::string error;
  if (!pass_.client().SendSmtpEmailToAdmin("Varnex HotFolder Error <<" + task.name + ">> job: " + task.job_reference,
                                           body, error))
    Log("Error sending email to administrator: " + error, __LINE__);
}

void HotfolderTasks::CloseBatch(Run& run) {
  C_Varnex_Batch& batch = *run.batch;
  const std::string job_name = run.task.JobName();
  if (batch.IsMarkedForDeletion()) {
    Log(LogFormat("Deleting batch '%s/%s'", job_name.c_str(), batch.GetBatchName().c_str()), __LINE__);
    // Copied before Delete, because remove_batch needs the id afterwards. A batch deleted here
    // skips FinishBatch and so gets no "created" status and no BatchImport entries.
    const std::string id = batch.GetGuid();
    batch.Delete();
    qmk_batch::remove_batch(pass_.client(), id, qmv_user::kSystemUserId);
    return;
  }
  FinishBatch(batch, run.job->GetGuid(), run.timer);
  Log(LogFormat("############################# End of task '%s'", run.task.name.c_str()), __LINE__);
  Log("...", __LINE__);
}

// The batch ends "created" with its documents where the job's flow wants them.
void HotfolderTasks::FinishBatch(C_Varnex_Batch& batch, const std::string& job_id, C_PreciseTimer& timer) {
  std::string pre_class;
  // Only "1" selects "topreclass"; other values, including the "0" passed as the default, give
  // "toprocess".
  qmk_job::get_param(pass_.client(), job_id, "job_flow_pre_class_stage", pre_class, "0");
  const std::string doc_status = pre_class == "1" ? "topreclass" : "toprocess";
  for (int i = 0; i < batch.GetFS().get_item_count(); ++i)
    batch.GetFS().get_item(i)->set_FieldValue("doc_status", doc_status, 0);
  // Set through qmk_batch and again on the batch object, so that the object saved below agrees.
  // Recovery selects "increation", so a batch that has left that status is out of its reach.
  qmk_batch::set_status(pass_.client(), job_id, batch.GetGuid(), batch.GetBatchName(), "created",
                        qmv_user::kSystemUserId, batch.GetBatchEntityID());
  batch.SetStatus("created");
  ClearIntakeRecord(batch);
  qmk_batch::check_batch_stage(pass_.client(), batch, qmv_user::kSystemUserId, 0);
  batch.Save("");
  batch.db_sync_batch();
  timer.StopTimer();
  // Two entries with the same seconds, one under the batch's id and one under the job's; the timer
  // is stopped first so that they cannot differ.
  pass_.Log("BatchImport", batch.GetBatchName(), 5, batch.GetGuid(), "batch", timer.GetTimeInSeconds());
  pass_.Log("BatchImport", batch.GetBatchName(), 5, job_id, "job", timer.GetTimeInSeconds());
}

void HotfolderTasks::RecoverInterruptedImports() {
  qmk_recordset rs(pass_.client());
  rs.add_param("status", "increation");
  if (!rs.do_select("SELECT id_job, batch_name FROM qmv_batches_status WHERE status = :status")) return;
  // The rows are copied and the recordset closed before any batch is recovered, since RecoverBatch
  // works through the same client and changes the status this query selects on.
  std::vector<std::pair<std::string, std::string>> batches;
  for (; !rs.is_eof(); rs.move_next())
    batches.emplace_back(rs.get_val_string("id_job"), rs.get_val_string("batch_name"));
  rs.close();
  for (const auto& [job_id, name] : batches) {
    std::string job_name;
    // Builds the job reference as name and id: job "Invoices" with id "17" becomes "Invoices@17".
    // A job that cannot be loaded has its batch passed over.
    if (qmk_job::load(pass_.client(), job_id, job_name)) RecoverBatch(job_name + "@" + job_id, name);
  }
}

// A batch that a killed task left filling: the files it recorded and holds, still in the
// watched folder, are archived by the task's module, and the batch is closed.
void HotfolderTasks::RecoverBatch(const std::string& job_folder, const std::string& name) {
  C_PreciseTimer timer(false);
  timer.StartTimer();
  C_Varnex_Job job(pass_.client(), 0);
  if (!job.Load(job_folder, "", 0, 0)) return;
  C_Varnex_Batch batch(pass_.client(), 0, nullptr);
  // The status alone does not tell what was filling a batch, so one that fails the
  // IsInputModuleIntake test is left as it is.
  if (!batch.Load(job_folder, name, 0, 0, "") || !IsInputModuleIntake(batch)) return;
  Log("Closing the interrupted hot-folder import of batch " + name, __LINE__);
  if (batch.InputFinishInterrupted() < 0) {
    Log("Error closing the interrupted import of batch " + name + ": " + batch.GetImportErrorText(), __LINE__);
    return;
  }
  // An import that was cut off before it stored an item leaves nothing to process, so the batch is
  // removed instead of ending "created".
  if (batch.GetFS().get_item_count() == 0) {
    Log(LogFormat("Deleting batch '%s'", name.c_str()), __LINE__);
    const std::string id = batch.GetGuid();
    batch.Delete();
    qmk_batch::remove_batch(pass_.client(), id, qmv_user::kSystemUserId);
    return;
  }
  FinishBatch(batch, job.GetGuid(), timer);
}
