/*
 * Decides from a freshly loaded account instead of the session's copy, and turns a refusal into a
 * redirect.
 */
#include "qmk_admin_check.h"

#include "qmk_app.h"
#include "qmk_redirect.h"

#include <core/users/qmv_user.h>

bool qmk_is_current_administrator(qmk_app& app) {
  if (!app.has_user() || !app.user().IsValid()) return false;
  const std::string id = app.user().id();
  qmv_user stored(app.client());
  // When the load fails, the session's user keeps its old values.
  if (!stored.load_user(id, "", "")) return false;
  app.user().load_user(id, "", "");
  return stored.is_active() && stored.IsAdministrator();
}

bool qmk_require_administrator(qmk_app& app) {
  if (qmk_is_current_administrator(app)) return true;
  qmk_redirect(app, "/");
  return false;
}
