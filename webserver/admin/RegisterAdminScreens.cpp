/*
 * Ties each administration screen class to its slot and gives the session the handler that opens
 * the edit-account dialog for a user it is handed.
 */
#include "RegisterAdminScreens.h"

#include "qmk_system_admin.h"
#include "qmk_user_activity_view.h"
#include "qmk_workgroups.h"
#include "wdlg_edituser.h"

#include <webserver/session/qmk_edit_account.h>
#include <webserver/session/qmk_register_screen_class.h>

void RegisterAdminScreens() {
  qmk_register_screen_class<qmk_workgroups>(qmk_screen_slot::workgroups);
  qmk_register_screen_class<qmk_user_activity_view>(qmk_screen_slot::user_activity);
  qmk_register_screen_class<qmk_system_admin>(qmk_screen_slot::administration);
  // "Editar mi cuenta": the session's own user, which the dialog borrows.
  qmk_register_edit_account([](qmv_user& user, const std::string& title) {
    // The second argument is false because the user is only borrowed; EditUser in
    // qmk_workgroups.cpp passes true with a user it releases.
    auto* dialog = new wdlg_edituser(&user, false, title);
    dialog->ShowDialog();
  });
}
