#include "qmk_account_pages.h"
#include "qmk_user_activation.h"

void qmk_show_activation(qmk_app& app, const qmk_acc_actions& record, const std::string& code) {
  qmk_user_activation(app).createUI(record, code);
}
