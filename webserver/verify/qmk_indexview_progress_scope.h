#pragma once
// The session's progress dialog for one workspace operation: attached to the core's progress
// callbacks, with the form busy, and undone (dialog, attachment, busy flag) however the work
// under it ends.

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

  varn_progress_dialog* dialog() const { return dialog_.get(); }

 private:
  qmk_app& app_;
  varn_inputform* form_;
  std::unique_ptr<varn_progress_dialog> dialog_;
};
