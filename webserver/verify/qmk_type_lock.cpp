/*
 * Finds who keeps the current user from editing a type, and shows the notice that names the
 * holder.
 */
#include "qmk_type_lock.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/C_Varnex_Shared_Type.h>
#include <core/users/qmv_user.h>
#include <webui/HtmlEscape.h>
#include <webui/WMessageBox.h>

std::string qmk_type_other_holder(C_Varnex_Shared_Type* type, C_Varnex_Job& job) {
  qmk_app* app = qmk_app::instance();
  if (!type || !app || type->db_CanEditType(job, app->user().id())) return "";
  qmv_user holder(app->client());
  holder.load_user(type->id_edituser, "", "");
  // When no user name was loaded, the stored user id stands in for it.
  return holder.get_username().empty() ? type->id_edituser : holder.get_username();
}

void qmk_show_type_held_by_other(const std::string& holder) {
  qmk_app& app = *qmk_app::instance();
  webui::WMessageBox::show(qmk_loc(app, "Atención"),
                           webui::escapeHtml(qmk_loc(app, "Bloqueado para edición por otro usuario") + " (" + holder + ")"),
                           webui::StandardButton::Ok);
}
