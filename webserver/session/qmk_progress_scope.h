#pragma once
// The session's progress dialog around one long piece of work, written once for every
// screen: shown when the scope opens and, however the work ends (a return, an exception),
// detached from the core's status texts, hidden and deleted when it closes.

#include <memory>
#include <string>

class qmk_app;
class varn_progress_dialog;

class qmk_progress_scope {
 public:
  // A new dialog of the session (texts as given); a maximum of 0 hides the bar. Without a
  // session (null app) nothing is shown and `dialog()` is null.
  qmk_progress_scope(qmk_app* app, const std::string& title, const std::string& message, double maximum = 0,
                     bool cancellable = false);
  qmk_progress_scope(qmk_app& app, const std::string& title, const std::string& message, double maximum = 0,
                     bool cancellable = false);
  // A dialog made elsewhere (or none).
  qmk_progress_scope(qmk_app& app, std::unique_ptr<varn_progress_dialog> dialog);
  ~qmk_progress_scope();
  qmk_progress_scope(const qmk_progress_scope&) = delete;
  qmk_progress_scope& operator=(const qmk_progress_scope&) = delete;

  // Routes the core's status texts (`qmk_app::AddStatusText`) to the dialog until it closes.
  void attach(int total);
  // Closes before the scope ends (before a message box, say); the scope's end then does
  // nothing more.
  void close();

  varn_progress_dialog* dialog() const { return dialog_.get(); }
  varn_progress_dialog* operator->() const { return dialog_.get(); }
  explicit operator bool() const { return dialog_ != nullptr; }

 private:
  qmk_app* app_;
  std::unique_ptr<varn_progress_dialog> dialog_;
  bool attached_ = false;
};
