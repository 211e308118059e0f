/*
 * Hands the session a screen class for the welcome slot and a set of callbacks that build the
 * account pages on demand. No page is constructed here; each callback makes a new one for the
 * session it is given.
 */
#include "RegisterAccountScreens.h"

#include "qmk_cloud_user_register.h"
#include "qmk_cloud_welcome.h"
#include "qmk_user_activation.h"
#include "qmk_user_password_reset.h"

#include <webserver/session/qmk_account_pages.h>
#include <webserver/session/qmk_register_screen_class.h>

#include <memory>

void RegisterAccountScreens() {
  qmk_register_screen_class<qmk_cloud_welcome>(qmk_screen_slot::cloud_welcome);
  qmk_account_page_builders pages;
  // The registration and reset pages' signals keep them alive as long as their widgets stand.
  pages.create_account = [](qmk_app& app) { std::make_shared<qmk_cloud_user_register>(app)->createUI(); };
  // This page is a temporary that is destroyed once createUI returns, so no signal or widget it
  // leaves behind may refer to it.
  pages.activation = [](qmk_app& app, const qmk_acc_actions& record, const std::string& code) {
    qmk_user_activation(app).createUI(record, code);
  };
  pages.password_reset = [](qmk_app& app, const qmk_acc_actions& record, const std::string& code) {
    std::make_shared<qmk_user_password_reset>(app)->createUI(record, code);
  };
  qmk_register_account_pages(std::move(pages));
}
