#pragma once
// "Asignar usuarios a la entidad <id>": the users not linked to the entity and those linked
// to it; "Aceptar" makes the entity's users exactly the assigned list.

#include "qmk_dlg_move_lists.h"

#include <core/client/varn_patterns_man.h>

class qmk_dlg_entity_users : public qmk_dlg_move_lists {
 public:
  qmk_dlg_entity_users(const std::string& title, const varn_entity& entity);

  bool ShowDialog();
  bool saveUsers() { return Save(); }

 protected:
  bool Save() override;

 private:
  varn_entity entity_;
};
