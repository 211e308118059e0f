#include "qmk_account_pages.h"
#include "qmk_cloud_user_register.h"

#include <memory>

// The page's signals keep it alive as long as its widgets stand.
void qmk_show_create_account(qmk_app& app) { std::make_shared<qmk_cloud_user_register>(app)->createUI(); }
