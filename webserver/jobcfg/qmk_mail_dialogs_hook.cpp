/*
 * Keeps two replaceable dialog openers in one function-local static and forwards each show call to
 * its opener, or to a notice while that opener is empty.
 */
#include "qmk_mail_dialogs_hook.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <webui/WMessageBox.h>

namespace {

struct Openers {
  qmk_imap_account_opener account;
  qmk_mail_rules_opener rules;
};

// Built at the first call, so registering works even from another file's static initialisation.
Openers& Registered() {
  static Openers openers;
  return openers;
}

// The stand-in of a dialog still to come.
bool ShowInPreparation(const std::string& title) {
  qmk_app* app = qmk_app::instance();
  if (app) webui::WMessageBox::show(title, qmk_loc(*app, "Pantalla en preparación."), webui::StandardButton::Ok);
  return false;
}

}  // namespace

void qmk_register_mail_dialogs(qmk_imap_account_opener account, qmk_mail_rules_opener rules) {
  Registered() = {std::move(account), std::move(rules)};
}

bool qmk_show_imap_account_dialog(const std::string& title, const std::string& job_id, const std::string& name) {
  // Calling an empty std::function throws, so it is tested first; each hook tests only its own
  // opener.
  if (!Registered().account) return ShowInPreparation(title);
  return Registered().account(title, job_id, name);
}

bool qmk_show_mail_rules_dialog(const std::string& title, const std::string& job_id) {
  if (!Registered().rules) return ShowInPreparation(title);
  return Registered().rules(title, job_id);
}
