/*
 * Puts the two screens of this folder into their dispatcher slots and hands over a callback that
 * opens the entities dialog, so the users screen reaches it through a hook.
 */
#include "RegisterTemplatesScreens.h"

#include "qmk_datatemplates.h"
#include "qmk_dlg_edit_add_entities.h"
#include "qmk_entities.h"

#include <webserver/admin/qmk_user_entities_hook.h>
#include <webserver/session/qmk_register_screen_class.h>

#include <core/users/qmv_user.h>

void RegisterTemplatesScreens() {
  qmk_register_screen_class<qmk_datatemplates>(qmk_screen_slot::data_templates);
  qmk_register_screen_class<qmk_entities>(qmk_screen_slot::entities);
  // The users screen opens a user's entities in this folder's dialog.
  qmk_register_user_entities_dialog(
      [](std::shared_ptr<qmv_user> user, const std::string& title, std::function<void()> saved) {
        auto* dialog = new qmk_dlg_edit_add_entities(std::move(user), title);
        // Connected before the dialog is shown, so a save reaches the caller's callback.
        dialog->saved().connect(std::move(saved));
        dialog->ShowDialog();
      });
}
