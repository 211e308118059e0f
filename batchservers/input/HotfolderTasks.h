#pragma once
// The station's hot-folder tasks, run at the end of every input pass: under the task folder's
// single-instance lock, each enabled, unpaused task inside its time frames asks its input
// module for pending input, waits out its security delay, opens or creates its batch and
// lets the core import through the module; the batch ends "created".

#include <core/util/C_PreciseTimer.h>

#include <memory>
#include <string>

struct BatchServerContext;
class C_Varnex_Batch;
class C_Varnex_Job;
class Chotfolder_task;
class PassClient;

// Batch origin code of a hot-folder task.
constexpr int kOriginHotfolderTask = 1001;

class HotfolderTasks {
 public:
  HotfolderTasks(BatchServerContext& context, PassClient& pass);
  ~HotfolderTasks();

  // `recover`: first close the batches that a killed run's tasks left filling. False when
  // another server holds the task folder's lock (nothing was run or recovered).
  bool CheckHotfolders(bool recover);
  int RunHotfolderTask(const Chotfolder_task& task);

 private:
  struct Run;

  bool LoadJob(Run& run);
  bool CreateModule(Run& run);
  bool WaitForPendingInput(Run& run);
  bool AskPending(Run& run);
  bool WaitSecurityDelay(Run& run, int count);
  std::string BatchName(Run& run);
  std::string NamingScript(const std::string& script, const std::string& input);
  bool OpenBatch(Run& run, const std::string& name);
  void Import(Run& run);
  void ImportFailed(Run& run);
  void CloseBatch(Run& run);
  void FinishBatch(C_Varnex_Batch& batch, const std::string& job_id, C_PreciseTimer& timer);
  void RecoverInterruptedImports();
  void RecoverBatch(const std::string& job_folder, const std::string& name);
  void UpdateTask(const std::string& name, const std::string& message, bool pause);
  void Log(const std::string& text, int line);

  BatchServerContext& context_;
  PassClient& pass_;
  std::string folder_;  // the task folder, with a trailing separator
};
