/*
 * Ties a progress dialog to a scope: the constructors obtain it, attach() routes status texts to
 * it, and close(), which the destructor also runs, undoes both. The scope owns the dialog while
 * the session gets a plain pointer, so the routing must end before the dialog goes.
 */
#include "qmk_progress_scope.h"

#include "qmk_app.h"

#include <webserver/dialogs/varn_progress_dialog.h>

namespace {

// What the session's routing holds when no dialog is attached.
constexpr int kDetachedTotal = 10;

}  // namespace

qmk_progress_scope::qmk_progress_scope(qmk_app* app, const std::string& title, const std::string& message,
                                       double maximum, bool cancellable)
    : app_(app), dialog_(app ? app->CreateProgressDialog(title, message, 0, maximum, cancellable) : nullptr) {}

qmk_progress_scope::qmk_progress_scope(qmk_app& app, const std::string& title, const std::string& message,
                                       double maximum, bool cancellable)
    : qmk_progress_scope(&app, title, message, maximum, cancellable) {}

qmk_progress_scope::qmk_progress_scope(qmk_app& app, std::unique_ptr<varn_progress_dialog> dialog)
    : app_(&app), dialog_(std::move(dialog)) {}

qmk_progress_scope::~qmk_progress_scope() { close(); }

void qmk_progress_scope::attach(int total) {
  // Without a session or dialog the flag stays false, which is what lets close() use app_ without
  // a null check.
  if (!app_ || !dialog_) return;
  app_->SetProgressApp(total, dialog_.get());
  attached_ = true;
}

// Detached first: the core's status texts may come from other threads until then.
void qmk_progress_scope::close() {
  if (attached_) app_->SetProgressApp(kDetachedTotal, nullptr);
  // Cleared so that a second close() leaves the routing alone, which another scope may have taken
  // over by then.
  attached_ = false;
  qmk_app::CloseProgressDialog(dialog_);
}
