#pragma once
// The sign-in form: user name and password checked by the core, the remember-me choice, the
// language list, and the links to self-registration and to the password-reset mail. After a
// sign-in it hands the page to the dispatcher. The session owns it; its widgets are the page's.

#include "qmk_signin_throttle.h"

#include <webui/WObject.h>

#include <memory>
#include <string>
#include <vector>

namespace webui {
class WCheckBox;
class WComboBox;
class WLineEdit;
class WPanel;
class WPushButton;
class WTemplate;
class WText;
class WTimer;
}  // namespace webui

class qmk_app;

class qmk_login : public webui::WObject {
 public:
  explicit qmk_login(qmk_app& app);
  ~qmk_login() override;

  void createUI();
  // 1 after a successful sign-in, 0 otherwise.
  int Login();
  void OpenCreateAccount();
  void SendPasswordReminder();
  void ChangeLanguage();

  // The list of languages, in list order.
  static const std::vector<std::string>& Languages();
  // The list entry of a stored language name, compared without regard to case; -1 for none.
  static int LanguageIndex(const std::string& language);

  webui::WLineEdit* user_edit = nullptr;
  webui::WLineEdit* password_edit = nullptr;
  webui::WCheckBox* remember_check = nullptr;
  webui::WText* info_text = nullptr;
  webui::WText* custominfo_text = nullptr;

 private:
  std::string PanelTitle();
  void BindFields(webui::WTemplate& form);
  void BindLinks(webui::WTemplate& form);
  void BindLanguageList(webui::WTemplate& form);
  void ShowError(const std::string& text);
  void RememberMachine(bool remember);
  std::string T(const std::string& text) const;
  // Checks the pair now; a failure is counted and answered with the one refusal text.
  int CheckAttempt(const std::string& user_name, const std::string& password);
  // A slowed attempt waits on a timer, so the session goes on serving its page meanwhile;
  // the form's button is off until then and the pair is read when the time has come.
  void DeferAttempt(std::chrono::milliseconds delay);
  void OnAttemptDue();
  // Takes the attempt out of the throttle's line, when it is in it.
  void ReleaseAttempt();

  qmk_app& app_;
  webui::WComboBox* language_list_ = nullptr;
  webui::WPushButton* submit_button_ = nullptr;
  std::unique_ptr<webui::WTimer> attempt_timer_;
  qmk_signin_throttle::clock::time_point attempt_due_{};
  bool attempt_waiting_ = false;
  qmk_signin_throttle::Ticket attempt_ticket_ = 0;  // the attempt in the throttle's line
  std::string attempt_user_;                        // the name it was admitted for
};
