#pragma once
// The session's progress dialog for one workspace operation: attached to the core's progress
// callbacks, with the form busy, and undone (dialog, attachment, busy flag) however the work
// under it ends.

#include <webserver/session/qmk_progress_scope.h>

#include <memory>

class qmk_app;
class varn_inputform;
class varn_progress_dialog;

class ProgressScope {
 public:
  ProgressScope(qmk_app& app, varn_inputform* form, std::unique_ptr<varn_progress_dialog> dialog, int total);
  ~ProgressScope();
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

  varn_progress_dialog* dialog() const { return progress_.dialog(); }

 private:
  varn_inputform* form_;
  // Closed after the form is free again.
  qmk_progress_scope progress_;
};
