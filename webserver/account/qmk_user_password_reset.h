#pragma once
// The page of a "user_passwordreset" link: a form for the new password. The link's code is
// checked again and spent when the new password is submitted, so it changes one password once.

#include <memory>
#include <string>

class qmk_acc_actions;
class qmk_app;

namespace webui {
class WLineEdit;
class WTemplate;
class WText;
}  // namespace webui

class qmk_user_password_reset : public std::enable_shared_from_this<qmk_user_password_reset> {
 public:
  explicit qmk_user_password_reset(qmk_app& app) : app_(app) {}

  // Keeps the record's user id and the code, builds the form. The form's signals hold this
  // object, so it lives as long as the page.
  void createUI(const qmk_acc_actions& record, const std::string& code);
  // Checks and stores the new password.
  void ChangePassword();
  void GoToLogin();

 private:
  void BindFields(webui::WTemplate& form);

  qmk_app& app_;
  webui::WLineEdit* password_edit = nullptr;
  webui::WLineEdit* password2_edit = nullptr;
  webui::WText* info_text = nullptr;
  std::string user_id;
  std::string code_;
};
