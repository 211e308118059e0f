#include "qmk_account_pages.h"
#include "qmk_screen_missing.h"

// Placeholder until the password reset page exists.
void qmk_show_password_reset(qmk_app& app, const qmk_acc_actions&, const std::string&) {
  qmk_show_screen_missing(app);
}
