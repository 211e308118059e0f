/*
 * Runs one pass: it connects, walks the jobs and then runs the hot-folder tasks. A failed
 * connection or a stop request ends the pass before the tasks. The recovery flags are members, so
 * a recovery that went through is not repeated on the next pass.
 */
#include "InputServerPass.h"

#include "../BatchServerContext.h"
#include "../PassClient.h"
#include "../SleepingText.h"
#include "HotfolderTasks.h"
#include "InputServerLog.h"
#include "JobFolderImport.h"

#include <core/job/qmk_job.h>

#include <vector>

void InputServerPass::RunPass() {
  DoTheJob();
  ShowSleeping(context_);
}

void InputServerPass::DoTheJob() {
  // Comes before any file is looked at, so that this pass's sightings count as separate from the
  // last one's.
  watch_.NextPass();
  PassClient pass(context_);
  pass.LoadConfiguration();
  if (!pass.Connect()) {
    WriteServerLog(context_, "Error connecting to main qmv database (CreateAdoDBConnection)\n", "DoTheJob", __LINE__);
    return;
  }
  WriteServerLog(context_, "Connected to qmv database\r", "DoTheJob", __LINE__);
  if (!WalkJobs(pass) || context_.stop_event.IsSet()) return;
  // The flag stays unset while another server holds the lock, so the next pass asks for the
  // recovery again.
  if (HotfolderTasks(context_, pass).CheckHotfolders(!tasks_recovered_)) tasks_recovered_ = true;
}

bool InputServerPass::WalkJobs(PassClient& pass) {
  std::vector<std::string> ids;
  // Without a job list the tasks still run, but recovered_ stays unset.
  if (!qmk_job::get_jobs_list(pass.client(), ids)) return true;
  for (const std::string& id : ids) {
    if (context_.stop_event.IsSet()) return false;
    std::string name;
    if (!qmk_job::load(pass.client(), id, name)) continue;
    JobFolderImport import(context_, pass, watch_, id, name);
    if (!recovered_) import.RecoverInterruptedImports();
    if (!import.may_go_on()) return false;
    WriteServerLog(context_, LogFormat("Checking web hotfolder: <<%s>> (%s)", name.c_str(), id.c_str()), "DoTheJob",
                   __LINE__);
    std::string active;
    qmk_job::get_param(pass.client(), id, "hotfolder_activate", active, "0");
    if (active == "1") {
      WriteServerLog(context_, "\tImport active, check folders", "DoTheJob", __LINE__);
      import.ProcessJobFolders();
      if (!import.may_go_on()) return false;  // the self-lock ended with a stop request
    } else {
      WriteServerLog(context_, "\tImport INACTIVE", "DoTheJob", __LINE__);
    }
    WriteServerLog(context_, LogFormat("Checking web IMAP import: <<%s>> (%s)", name.c_str(), id.c_str()), "DoTheJob",
                   __LINE__);
    mail_checks_.CheckJob(context_, pass, id, name);
  }
  // Reached only after a full walk; a walk stopped midway leaves the recovery to be tried again.
  recovered_ = true;
  return true;
}
