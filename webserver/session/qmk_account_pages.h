#pragma once
// The account pages that the sign-in flow opens: self-registration ("/create_account") and
// the pages of the "user_activation" and "user_passwordreset" action links. Each builds its
// page into the session's root.

#include <string>

class qmk_acc_actions;
class qmk_app;

void qmk_show_create_account(qmk_app& app);
// `record` is the loaded action record of `code`.
void qmk_show_activation(qmk_app& app, const qmk_acc_actions& record, const std::string& code);
void qmk_show_password_reset(qmk_app& app, const qmk_acc_actions& record, const std::string& code);
