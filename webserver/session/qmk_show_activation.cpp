#include "qmk_account_pages.h"
#include "qmk_screen_missing.h"

// Placeholder until the account activation page exists.
void qmk_show_activation(qmk_app& app, const qmk_acc_actions&, const std::string&) { qmk_show_screen_missing(app); }
