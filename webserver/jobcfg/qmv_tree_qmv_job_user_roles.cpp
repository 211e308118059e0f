/*
 * Turns a drop on a role item into signals, taking the role from the target's user data and the
 * user ids from the rows selected in the drag's source.
 */
#include "qmv_tree_qmv_job_user_roles.h"

#include <webui/ItemValue.h>
#include <webui/WDropEvent.h>
#include <webui/WItemSelectionModel.h>

#include <any>

qmv_tree_qmv_job_user_roles::qmv_tree_qmv_job_user_roles() {
  setDropsEnabled(true);
  acceptDrops(kUserMimeType);
}

void qmv_tree_qmv_job_user_roles::dropEvent(const webui::WDropEvent& event, const webui::WModelIndex& index) {
  auto* source = dynamic_cast<webui::WItemSelectionModel*>(event.source());
  if (event.mimeType() != kUserMimeType || !source || !index.isValid()) return;
  const std::any role = index.data(webui::ItemDataRole::User);
  // The any_cast below throws on another type, so a target whose user data is not an int ends
  // here.
  if (role.type() != typeid(int)) return;
  const webui::WModelIndexSet selected = source->selectedIndexes();
  for (auto row = selected.rbegin(); row != selected.rend(); ++row)
    user_dropped_.emit(static_cast<varn_roles>(std::any_cast<int>(role)),
                       webui::asString(row->data(webui::ItemDataRole::User)));
}
