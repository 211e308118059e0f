/*
 * Raises the form's busy flag before attaching progress and clears it in the destructor body,
 * before `progress_` is destroyed; a null form is skipped.
 */
#include "qmk_indexview_progress_scope.h"

#include "varn_inputform.h"

#include <webserver/dialogs/varn_progress_dialog.h>

ProgressScope::ProgressScope(qmk_app& app, varn_inputform* form, std::unique_ptr<varn_progress_dialog> dialog,
                             int total)
    : form_(form), progress_(app, std::move(dialog)) {
  if (form_) form_->updating = 1;
  progress_.attach(total);
}

ProgressScope::~ProgressScope() {
  if (form_) form_->updating = 0;
}
