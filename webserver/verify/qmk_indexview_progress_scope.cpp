#include "qmk_indexview_progress_scope.h"

#include "varn_inputform.h"

#include <webserver/dialogs/varn_progress_dialog.h>
#include <webserver/session/qmk_app.h>

ProgressScope::ProgressScope(qmk_app& app, varn_inputform* form, std::unique_ptr<varn_progress_dialog> dialog,
                             int total)
    : app_(app), form_(form), dialog_(std::move(dialog)) {
  if (form_) form_->updating = 1;
  if (dialog_) app_.SetProgressApp(total, dialog_.get());
}

ProgressScope::~ProgressScope() {
  if (form_) form_->updating = 0;
  if (dialog_) app_.SetProgressApp(10, nullptr);
  qmk_app::CloseProgressDialog(dialog_);
}
