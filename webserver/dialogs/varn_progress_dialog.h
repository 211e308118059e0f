#pragma once
// The modal progress dialog of long operations: a message, a status line and a bar, with an
// optional Cancel button. Text updates are throttled because each one pushes the page to the
// browser while the operation still runs.

#include <webui/WProgressBar.h>

#include <webui/Signal.h>
#include <webui/WDialog.h>

namespace webui {
class WPushButton;
class WText;
}  // namespace webui

class varn_progress_dialog : public webui::WDialog {
 public:
  // Shown at once, unless the session is ending; minimum and maximum 0 hide the bar.
  varn_progress_dialog(const std::string& title, const std::string& message, bool cancellable, double minimum,
                       double maximum);
  ~varn_progress_dialog() override;

  void SetText(const std::string& text);
  void SetTextStatusText(const std::string& text);
  // Not throttled; a positive maximum sets the range 0..maximum and shows the bar.
  void SetPos(int position, int maximum);

  webui::Signal<>& canceled() { return canceled_; }

  // Whether the n-th text update (counted from 1) reaches the page: 1 to 10, then every
  // 5th up to 30, then every 25th.
  static bool IsShownUpdate(int n);

 private:
  void UpdateText(webui::WText* target, const std::string& text);
  void OnCancel();
  // The calling thread runs a session that is not ending.
  static bool CanTouchPage();

  webui::WText* message_text = nullptr;
  webui::WText* status_text = nullptr;
  webui::WProgressBar* progress_bar = nullptr;
  int update_count = 0;
  webui::Signal<> canceled_;
  webui::WPushButton* cancel_button = nullptr;
};
