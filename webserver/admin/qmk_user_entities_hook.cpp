/*
 * Keeps one dialog callback for the whole process, which a later registration replaces and without
 * which showing does nothing and returns false.
 */
#include "qmk_user_entities_hook.h"

namespace {

qmk_user_entities_dialog& Registered() {
  // Made at the first call, so registering works however early in start-up it happens.
  static qmk_user_entities_dialog show;
  return show;
}

}  // namespace

void qmk_register_user_entities_dialog(qmk_user_entities_dialog show) { Registered() = std::move(show); }

bool qmk_show_user_entities_dialog(std::shared_ptr<qmv_user> user, const std::string& title,
                                   std::function<void()> saved) {
  if (!Registered()) return false;
  Registered()(std::move(user), title, std::move(saved));
  return true;
}
