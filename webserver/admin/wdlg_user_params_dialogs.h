#pragma once
// The two small modal dialogs of the edit-user dialog. Both store every change at once as a
// parameter of the user, whatever way they are closed afterwards.

class qmv_user;

// "Permisos de usuario": the two permissions of the documents list, as check boxes.
void wdlg_user_permissions_dialog(qmv_user& user);
// "Variables de usuario": the user's "uservar." parameters, each changed when its field is
// left, and a row that adds one (the key must begin with "uservar.").
void wdlg_user_variables_dialog(qmv_user& user);
