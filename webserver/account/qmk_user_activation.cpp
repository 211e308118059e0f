/*
 * Redeems an activation code and shows the outcome as a page. createUI adds the panel to the
 * session root in both cases, but only a successful Activate leads to the sign-in button; a
 * refused code and a failed activation give the same short message. Activate spends the code,
 * activates the account named by the record and then logs the event.
 */
#include "qmk_user_activation.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>
#include "qmk_account_panel.h"

#include <core/log/CNFLogAv.h>
#include <core/users/qmk_acc_actions.h>
#include <core/users/qmv_user.h>
#include <webui/WContainerWidget.h>
#include <webui/WPanel.h>
#include <webui/WPushButton.h>
#include <webui/WText.h>

void qmk_user_activation::createUI(const qmk_acc_actions& record, const std::string& code) {
  CNFLogAv log("varn_qmv.exe", "qmk_user_activation::createUI");
  auto panel = qmk_account_panel(app_);
  panel->setObjectName("qmk_user_activation");
  if (!Activate(record, code)) {
    panel->setCentralWidget(std::make_unique<webui::WText>("Sorry, Invalid parameter.", webui::TextFormat::Plain))
        ->setObjectName("qmk_activation_message");
    app_.root()->addWidget(std::move(panel));
    return;
  }
  auto view = std::make_unique<webui::WContainerWidget>();
  view->setStyleClass("centered");
  view->addNew<webui::WText>("<br/><br/><br/><br/>" +
                                 qmk_loc(app_, "Su cuenta ha sido activada, ya puede iniciar sesión en el sistema.") +
                                 "<br/><br/>",
                             webui::TextFormat::XHTML)
      ->setObjectName("qmk_activation_message");
  auto* login = view->addNew<webui::WPushButton>(qmk_loc(app_, "Ir a login"));
  login->setObjectName("qmk_go_to_login");
  login->setInline(false);
  login->setStyleClass("centered btn-info");
  // The click comes after createUI has returned, so the lambda takes the session itself and does
  // not capture this, which may be gone by then.
  qmk_app& app = app_;
  login->clicked().connect([&app] { qmk_account_go_to_login(app); });
  panel->setCentralWidget(std::move(view));
  app_.root()->addWidget(std::move(panel));
}

// The code is spent first, in one step, so two openings of the same link cannot both pass.
bool qmk_user_activation::Activate(const qmk_acc_actions& record, const std::string& code) {
  // A code that is refused leaves the account untouched, and nothing is logged.
  if (!qmk_acc_actions(app_.client()).set_acc_completed(code)) return false;
  qmv_user account(app_.client());
  if (!account.activate_user_account(record.user_id())) return false;
  qmv_user::log_user_activity(app_.client(), app_.user().id(), "CloudUserActivated", record.email(), 5, "", "", 0);
  return true;
}
