#pragma once
// Who else holds a document type's edit lock, and the notice a second editor gets for it:
// "Bloqueado para edición por otro usuario (<name>)". The workspace and its trigger dialogs
// tell it so.

#include <string>

class C_Varnex_Job;
class C_Varnex_Shared_Type;

// The name of the other user who holds the type (empty when nobody else does, or no type).
std::string qmk_type_other_holder(C_Varnex_Shared_Type* type, C_Varnex_Job& job);
// Says that the type is held by `holder`, in a message box of the session.
void qmk_show_type_held_by_other(const std::string& holder);
