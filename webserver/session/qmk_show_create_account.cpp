#include "qmk_account_pages.h"
#include "qmk_screen_missing.h"

// Placeholder until the self-registration page exists.
void qmk_show_create_account(qmk_app& app) { qmk_show_screen_missing(app); }
