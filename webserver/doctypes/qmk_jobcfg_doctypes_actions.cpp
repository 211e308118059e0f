// qmk_jobcfg_doctypes: what a row's buttons do, and the deletion of the ticked types.
#include "qmk_doctypes_page_parts.h"
#include "qmk_jobcfg_doctypes.h"

#include <webserver/session/qmk_app.h>
#include <webserver/verify/qmk_dlg_viewdoctype.h>
#include <webserver/verify/qmk_dlg_viewobj_log.h>

#include <core/job/C_Varnex_Job.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/job/qmk_doctype.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>
#include <webui/WMessageBox.h>
#include <webui/WPushButton.h>
#include <webui/WTable.h>
#include <webui/WTableCell.h>
#include <webui/WTableRow.h>

#include <vector>

namespace {

std::string UserId() { return qmk_app::instance()->user().id(); }

// The state buttons of a row's cell: the one at `chosen` carries "btn-success", the others not.
void MarkState(webui::WTableCell& cell, int chosen) {
  int index = 0;
  for (const auto& child : cell.children()) {
    // The index advances only on push buttons, so other children of the cell don't count. With
    // `chosen` 1 the second button is marked and the first and third lose the mark.
    if (auto* button = dynamic_cast<webui::WPushButton*>(child.get()))
      button->toggleStyleClass("btn-success", index++ == chosen);
  }
}

}  // namespace

void qmk_jobcfg_doctypes::ViewType(const RowType& type) {
  qmk_dlg_viewdoctype viewer(qmk_doctypes_loc("Tipo de documento:") + " " + type.name);
  viewer.show(job, type.id);
}

void qmk_jobcfg_doctypes::ViewTypeLog(const RowType& type) {
  qmk_dlg_viewobj_log viewer(type.id, qmk_doctypes_loc("Tipo de documento:") + " " + type.name + "  -  " +
                                          qmk_doctypes_loc("Log de actividad"));
  viewer.ShowDialog();
}

// The mark moves only after the new state has been stored, so on failure the cell keeps showing
// the former one. A type that can't be loaded has no state to set: the "configured" button then
// offers to remove it, and the other two do nothing. The cell may be gone after that offer, hence
// the return right behind it.
void qmk_jobcfg_doctypes::SetState(webui::WTableCell* cell, const RowType& type, const std::string& state, int button) {
  C_Varnex_Shared_Type shared(qmk_app::instance()->client());
  if (!shared.Load(*job, type.id)) {
    if (state == "configured") RemoveMissingType(cell, type);
    return;
  }
  if (shared.db_SetStatus(*job, state, UserId())) MarkState(*cell, button);
}

void qmk_jobcfg_doctypes::CheckIn(webui::WPushButton* unlock, webui::WPushButton* lock, const RowType& type) {
  C_Varnex_Shared_Type shared(qmk_app::instance()->client());
  if (!shared.Load(*job, type.id)) return;
  // The stored result decides both marks, so exactly one of the two buttons is marked afterwards.
  const bool released = shared.db_CheckIn(*job, UserId()) != 0;
  unlock->toggleStyleClass("btn-success", released);
  lock->toggleStyleClass("btn-success", !released);
}

// The row goes and the rows below it move up: the row map moves with them, so that a later
// deletion of ticked rows deletes the types those rows show.
void qmk_jobcfg_doctypes::RemoveMissingType(webui::WTableCell* cell, const RowType& type) {
  // An answer other than Yes, such as a closed box, keeps the type.
  if (webui::WMessageBox::show(qmk_doctypes_loc("Atención"),
                               qmk_doctypes_loc("Este tipo existe en la base de datos pero no en el disco, ¿Desea "
                                                "quitarlo de la base de datos?"),
                               webui::StandardButton::Yes | webui::StandardButton::Cancel) !=
      webui::StandardButton::Yes)
    return;
  // The database comes first: if the deletion fails, row and map stay as they were.
  if (!qmk_doctype::delete_doctype(qmk_app::instance()->client(), type.id)) return;
  // Read before removeRow, which takes the cell away. `type` may live in a handler of that same
  // row, so neither is used after the removal.
  const int row = cell->row();
  table->removeRow(row);
  std::map<int, std::string> renumbered;
  // With rows 1:a, 2:b, 3:c and row 2 removed, the map becomes 1:a, 2:c.
  for (const auto& [at, id] : row_types)
    if (at != row) renumbered[at < row ? at : at - 1] = id;
  row_types = std::move(renumbered);
}

void qmk_jobcfg_doctypes::DeleteTicked() {
  CNFLogAv log("varn_qmv.exe", "qmk_jobcfg_doctypes::DeleteTicked");
  if (!job || LastTypeRow() < 1) return;
  // Ids are gathered before anything is deleted, because row numbers hold only for the present
  // table. A ticked row without a map entry is skipped, and with no ids left the user isn't asked.
  std::vector<std::string> ids;
  for (int row : qmk_doctypes_ticked_rows(*table, 1, LastTypeRow()))
    if (auto found = row_types.find(row); found != row_types.end()) ids.push_back(found->second);
  if (ids.empty() || !qmk_doctypes_confirm_delete(static_cast<int>(ids.size()))) return;
  varn_client& client = qmk_app::instance()->client();
  qmk_doctypes_delete_each(
      static_cast<int>(ids.size()),
      [&](int index) {
        C_Varnex_Shared_Type::DeleteType(client, *job, ids[index]);
        return true;
      },
      [this] { PopulateDocumentTypes(); });
}
