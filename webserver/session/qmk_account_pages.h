#pragma once
// The account pages that the sign-in flow opens: self-registration ("/create_account") and
// the pages of the "user_activation" and "user_passwordreset" action links. Each builds its
// page into the session's root. They belong to the account folder, which registers them at
// start (as the screen folders register their screens), so this folder never links it.

#include <functional>
#include <string>

class qmk_acc_actions;
class qmk_app;

struct qmk_account_page_builders {
  std::function<void(qmk_app&)> create_account;
  // `record` is the loaded action record of `code`.
  std::function<void(qmk_app&, const qmk_acc_actions& record, const std::string& code)> activation;
  std::function<void(qmk_app&, const qmk_acc_actions& record, const std::string& code)> password_reset;
};

// Once, before serving.
void qmk_register_account_pages(qmk_account_page_builders builders);

// Each shows "Pantalla no disponible." as the whole page when no folder registered it.
void qmk_show_create_account(qmk_app& app);
void qmk_show_activation(qmk_app& app, const qmk_acc_actions& record, const std::string& code);
void qmk_show_password_reset(qmk_app& app, const qmk_acc_actions& record, const std::string& code);
