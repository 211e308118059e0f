#pragma once
// The input server's pass (DoTheJob): a core client of its own on a new connection, then for
// each job its folder tree (JobFolderImport) and its mail imports, then the station's
// hot-folder tasks. The first pass first closes the imports that a killed run left open.

#include "../BatchServerPass.h"
#include "InputFileWatch.h"
#include "MailChecks.h"

struct BatchServerContext;
class PassClient;

class InputServerPass : public BatchServerPass {
 public:
  explicit InputServerPass(BatchServerContext& context) : context_(context) {}
  void RunPass() override;

 private:
  void DoTheJob();
  // False when the pass ends here (a stop request, the self-lock).
  bool WalkJobs(PassClient& pass);

  BatchServerContext& context_;
  InputFileWatch watch_;
  MailChecks mail_checks_;
  bool recovered_ = false;
  bool tasks_recovered_ = false;
};
