#pragma once
// "Asignar entidades al usuario (<name>)": the entities not linked to the user and those
// linked to it, and "Asignar todas las entidades", which lets the user see every entity (and
// disables the lists while checked). "Aceptar" makes the user's entities exactly the assigned
// list, then stores "view_all_entities"; a refused link changes neither.

#include "qmk_dlg_move_lists.h"

#include <memory>

class qmv_user;
namespace webui {
class WCheckBox;
}

class qmk_dlg_edit_add_entities : public qmk_dlg_move_lists {
 public:
  // The dialog shares the user with its caller, so it outlives neither.
  qmk_dlg_edit_add_entities(std::shared_ptr<qmv_user> user, const std::string& title);

  bool ShowDialog();
  bool saveEntities() { return Save(); }
  void Handle_AllEntitiesClicked();
  bool ViewAllEntities() const;

 protected:
  bool Save() override;
  bool ButtonsFrozen() const override;

 private:
  std::shared_ptr<qmv_user> user_;
  webui::WCheckBox* all_entities_ = nullptr;
};
