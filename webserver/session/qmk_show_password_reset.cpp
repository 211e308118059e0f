#include "qmk_account_pages.h"
#include "qmk_user_password_reset.h"

#include <memory>

// The page's signals keep it alive as long as its widgets stand.
void qmk_show_password_reset(qmk_app& app, const qmk_acc_actions& record, const std::string& code) {
  std::make_shared<qmk_user_password_reset>(app)->createUI(record, code);
}
