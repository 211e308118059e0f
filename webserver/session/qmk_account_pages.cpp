/*
 * Keeps one set of page builders and passes each page request to its own. An unset std::function
 * would throw when called, so each is tested first.
 */
#include "qmk_account_pages.h"

#include "qmk_screen_missing.h"

namespace {

// Written once at start, before any session runs, then only read.
qmk_account_page_builders& builders() {
  static qmk_account_page_builders instance;
  return instance;
}

}  // namespace

// Replaces the whole set, so builders left empty in a second call are lost.
void qmk_register_account_pages(qmk_account_page_builders pages) { builders() = std::move(pages); }

void qmk_show_create_account(qmk_app& app) {
  if (!builders().create_account) return qmk_show_screen_missing(app);
  builders().create_account(app);
}

void qmk_show_activation(qmk_app& app, const qmk_acc_actions& record, const std::string& code) {
  if (!builders().activation) return qmk_show_screen_missing(app);
  builders().activation(app, record, code);
}

void qmk_show_password_reset(qmk_app& app, const qmk_acc_actions& record, const std::string& code) {
  if (!builders().password_reset) return qmk_show_screen_missing(app);
  builders().password_reset(app, record, code);
}
