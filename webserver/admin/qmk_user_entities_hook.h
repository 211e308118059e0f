#pragma once
// The users screen opens the entities of a user in a dialog of the entities screens, which
// this folder does not include: that folder registers the dialog here at start.

#include <functional>
#include <memory>
#include <string>

class qmv_user;

// Shows the entities dialog of the user with the title; `saved` runs after a save.
using qmk_user_entities_dialog =
    std::function<void(std::shared_ptr<qmv_user> user, const std::string& title, std::function<void()> saved)>;

void qmk_register_user_entities_dialog(qmk_user_entities_dialog show);
// False when no dialog is registered.
bool qmk_show_user_entities_dialog(std::shared_ptr<qmv_user> user, const std::string& title,
                                   std::function<void()> saved);
