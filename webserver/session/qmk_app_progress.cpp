// qmk_app: the progress dialog and the routing of the core's status texts to it.
#include <webserver/dialogs/varn_progress_dialog.h>
#include "qmk_app.h"

#include <core/log/CNFLogAv.h>

#include <cstdio>

namespace {

// Counts bytes of the finished line, prefix included. A cut line gains "...", so at most 63 bytes
// come back.
constexpr std::size_t kStatusLineLength = 60;

// Puts the counter first so that the cut can't remove it: "Loading", 3, 10 gives "(3/10) Loading".
// Zero in either number means no counter.
std::string StatusLine(const std::string& text, int position, int total) {
  std::string line = text;
  if (position != 0 && total != 0) line = "(" + std::to_string(position) + "/" + std::to_string(total) + ") " + text;
  if (line.size() > kStatusLineLength) line = line.substr(0, kStatusLineLength) + "...";
  return line;
}

}  // namespace

std::unique_ptr<varn_progress_dialog> qmk_app::CreateProgressDialog(const std::string& title,
                                                                    const std::string& message, double minimum,
                                                                    double maximum, bool cancellable) {
  std::lock_guard lock(progress_lock);
  return std::make_unique<varn_progress_dialog>(title, message, cancellable, minimum, maximum);
}

// Keeps a plain pointer without taking ownership. Null is accepted: status texts then go only to
// the log and stdout.
void qmk_app::SetProgressApp(int total, varn_progress_dialog* dialog) {
  std::lock_guard lock(progress_lock);
  progress_dialog = dialog;
  // A total of 0 becomes 1, so the stored step is never 0.
  progress_step = total == 0 ? 1 : total;
  progress_counter = 0;
}

// May run on any thread: the dialog itself only changes on this session's thread (the
// dialog checks), and code that runs inside its processEvents must not report a status.
void qmk_app::AddStatusText(const std::string& text, int position, int total) {
  std::lock_guard lock(progress_lock);
  CNFLogAv log(get_PROGRAM_NAME(), "qmk_app::AddStatusText");
  log.syslog("qmk_main", __LINE__, CNFLogAv::kInformation, text);
  std::printf("->%s (%d/%d)\r\n", text.c_str(), position, total);
  std::fflush(stdout);
  if (auto* dialog = static_cast<varn_progress_dialog*>(progress_dialog)) {
    dialog->SetTextStatusText(StatusLine(text, position, total));
    // A text without a position or total changes the words but leaves the bar where it stands.
    if (position != 0 && total != 0) dialog->SetPos(position, total);
  }
  // Counts every status text since the last SetProgressApp, also those sent without a dialog.
  ++progress_counter;
}

void qmk_app::ReportDbError(const std::string& method, const std::string& source, const std::string& description) {
  const std::string report = "\n***************\n\t\t\tlog_user_activity " + method + "\n\t\t\tSource : " + source +
                             "\n\t\t\tDescription : " + description + " \n";
  std::fputs(report.c_str(), stdout);
  std::fflush(stdout);
  // AddStatusText takes progress_lock itself, so this method doesn't hold it. The zeros mean no
  // counter and no bar movement; the log gets the full report, the dialog its first 60 bytes.
  AddStatusText(report, 0, 0);
}

void qmk_app::CloseProgressDialog(std::unique_ptr<varn_progress_dialog>& dialog) {
  // The reset below empties the caller's pointer, so a second call ends here.
  if (!dialog) return;
  dialog->setHidden(true);
  dialog.reset();
}
