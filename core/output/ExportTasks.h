#pragma once
// The tasks a job runs at the start and at the end of an export: two lists of tokens joined
// by ";" (C_Varnex_Job::task_OnExportBegin_cfg and task_OnExportFinish_cfg). The begin list
// runs before the chain, the finish list after a successful one, in list order:
// "EXE_UI_VBSCRIPT" (a script; none can be written yet, so nothing runs), "EMPTYBATCH"
// (every document leaves the batch), "MARKASEXPORTEDDOCS" (the documents become
// "exported"), "DELETEEXPORTEDDOCS" (the exported documents leave the batch) and
// "DELETEBATCH" (a batch left empty is marked for deletion, which the output server carries
// out). A test export runs the chain but leaves the batch as it was: the tasks that change
// or delete it are only named in the report.

#include <string>
#include <vector>

class C_Varnex_Batch;
class ExportReport;

class ExportTasks {
 public:
  static constexpr const char* kScript = "EXE_UI_VBSCRIPT";
  static constexpr const char* kEmptyBatch = "EMPTYBATCH";
  static constexpr const char* kMarkExported = "MARKASEXPORTEDDOCS";
  static constexpr const char* kDeleteExported = "DELETEEXPORTEDDOCS";
  static constexpr const char* kDeleteBatch = "DELETEBATCH";

  // Which finish tasks are chosen.
  struct Finish {
    bool script = false, empty_batch = false, mark_exported = false, delete_exported = false, delete_batch = false;
  };
  static std::string BeginList(bool script);
  // The chosen tokens in the order above, whatever order they were chosen in.
  static std::string FinishList(const Finish& finish);
  // True when the token occurs anywhere in the list's text.
  static bool Has(const std::string& list, const char* token);

  ExportTasks(std::string begin, std::string finish, bool test);
  void RunBegin(ExportReport& report) const;
  // After the chain; only when it succeeded (`exported`), which makes every document
  // "exported" first (outside a test export).
  void RunFinish(C_Varnex_Batch& batch, ExportReport& report, bool exported) const;

 private:
  static std::vector<std::string> Tokens(const std::string& list);
  void RunFinishTask(C_Varnex_Batch& batch, ExportReport& report, const std::string& token) const;

  std::string begin_, finish_;
  bool test_;
};
