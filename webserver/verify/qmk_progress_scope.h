#pragma once
// The session's progress dialog for one piece of the workspace's work: attached to the core's
// status texts while it lives (the form marked busy meanwhile), detached and deleted on every
// way out.

#include "varn_inputform.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>

#include <memory>

// Undoes the progress dialog, its attachment to the core's callbacks and the form's busy flag
// however the work under it ends.
class ProgressScope {
 public:
  ProgressScope(qmk_app& app, varn_inputform* form, std::unique_ptr<varn_progress_dialog> dialog, int total)
      : app_(app), form_(form), dialog_(std::move(dialog)), total_(total) {
    if (form_) form_->updating = 1;
    if (dialog_) app_.SetProgressApp(total, dialog_.get());
  }
  ~ProgressScope() {
    if (form_) form_->updating = 0;
    if (dialog_) app_.SetProgressApp(total_, nullptr);
    qmk_app::CloseProgressDialog(dialog_);
  }
  varn_progress_dialog* dialog() const { return dialog_.get(); }

 private:
  qmk_app& app_;
  varn_inputform* form_;
  std::unique_ptr<varn_progress_dialog> dialog_;
  int total_;
};
