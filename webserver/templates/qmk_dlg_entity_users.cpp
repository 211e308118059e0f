/*
 * Links a chosen set of users to one entity with the two lists of the base class. ShowDialog fills
 * them and returns with the dialog still open; the base class calls Save when the user accepts.
 */
#include "qmk_dlg_entity_users.h"

#include "varn_single_users_table.h"

#include <webserver/session/qmk_admin_check.h>
#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <common/HtmlEscape.h>
#include <core/client/varn_client.h>
#include <webui/WContainerWidget.h>
#include <webui/WHBoxLayout.h>
#include <webui/WMessageBox.h>

namespace {

constexpr int kWidth = 600;
constexpr int kListSize = 500;

}  // namespace

// The entity is copied because the dialog stays in use after ShowDialog returns, when the caller's
// object may be gone.
qmk_dlg_entity_users::qmk_dlg_entity_users(const std::string& title, const varn_entity& entity)
    : qmk_dlg_move_lists(title, std::make_unique<varn_single_users_table>(),
                         std::make_unique<varn_single_users_table>()),
      entity_(entity) {
  setObjectName("qmk_dlg_entity_users");
}

bool qmk_dlg_entity_users::ShowDialog() {
  setWidth(webui::WLength(kWidth));
  auto* row = contents()->setLayout(std::make_unique<webui::WHBoxLayout>());
  BuildLists(*row, kListSize, kListSize);
  // The list flagged false gets the users not linked, the one flagged true those linked.
  static_cast<varn_single_users_table&>(*available_).Populate(entity_.id, false);
  static_cast<varn_single_users_table&>(*assigned_).Populate(entity_.id, true);
  show();
  UpdateButtons();
  return true;
}

bool qmk_dlg_entity_users::Save() {
  qmk_app& app = *qmk_app::instance();
  if (!qmk_require_administrator(app)) return false;
  varn_patterns_man& entities = app.client().patterns_man();
  // Returning false makes the base class keep the dialog open.
  if (entities.entities_linkUsers(entity_.id, assigned_->Ids())) return true;
  webui::WMessageBox::show(qmk_loc(app, "Error"), HtmlEscaped(entities.GetLastError()), webui::StandardButton::Ok);
  return false;
}
