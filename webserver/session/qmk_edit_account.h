#pragma once
// The dialog in which a signed-in user edits the own account belongs to the users
// administration screens; that folder registers how to open it, so the session's header
// reaches it without linking against that folder.

#include <functional>
#include <string>

class qmv_user;

// Opens the dialog for the user with the title, without waiting for it.
using qmk_edit_account_opener = std::function<void(qmv_user& user, const std::string& title)>;

void qmk_register_edit_account(qmk_edit_account_opener opener);
// False when no folder registered the dialog.
bool qmk_open_edit_account(qmv_user& user, const std::string& title);
