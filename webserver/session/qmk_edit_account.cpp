/*
 * Holds one process-wide opener under a mutex, so callers can open the account editor without
 * depending on its code.
 */
#include "qmk_edit_account.h"

#include <mutex>

namespace {

struct Registration {
  std::mutex mutex;
  qmk_edit_account_opener opener;
};

Registration& registration() {
  static Registration instance;
  return instance;
}

}  // namespace

void qmk_register_edit_account(qmk_edit_account_opener opener) {
  std::lock_guard lock(registration().mutex);
  registration().opener = std::move(opener);
}

bool qmk_open_edit_account(qmv_user& user, const std::string& title) {
  qmk_edit_account_opener opener;
  {
    std::lock_guard lock(registration().mutex);
    // Copied so that the opener runs unlocked; one that registers again would otherwise deadlock.
    opener = registration().opener;
  }
  if (!opener) return false;
  opener(user, title);
  return true;
}
