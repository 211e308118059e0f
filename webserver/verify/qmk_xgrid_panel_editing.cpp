// Cell editing and rows of the active capture table: an opened editor shows the cell's zone
// on the page, a changed value goes to the table's module (one commit at a time in the whole
// process), keyboard moves, text taken from the canvas, the row buttons and the column widths.
// The panel never changes table data itself: each change goes to the module, then the tables
// are reloaded.

#include "qmk_xgrid_panel.h"

#include "qmk_xgrid_rules.h"
#include "varn_xgrid_Edit_Delegate.h"
#include "varn_xgrid_Model.h"

#include <webserver/canvas/qmk_imagew_canvas.h>
#include <webserver/dialogs/qmk_loc_current.h>
#include <webserver/session/qmk_app.h>

#include <core/client/C_LinkedModule.h>
#include <core/users/qmv_user.h>
#include <core/util/NumberText.h>
#include <core/xls/Cxaccfield.h>
#include <core/xls/varn_linkmodule_action.h>
#include <webui/ItemValue.h>
#include <webui/WLineEdit.h>
#include <webui/WTableView.h>

#include <algorithm>
#include <mutex>

namespace {

// Commits of edited cells to the modules, one at a time across all sessions.
std::mutex& CommitMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string Number(int value) { return std::to_string(value); }

}  // namespace

void qmk_xgrid_panel::ConnectDelegate(varn_xgrid_Edit_Delegate& delegate) {
  delegate.moveRequested.connect([this](varn_xgrid_Edit_Delegate* which, int row, int column, int direction) {
    OnEditNextItem(which, row, column, direction);
  });
  delegate.editStarted.connect(
      [this](int row_key, int item_id, const std::string& text) { OnEnterEdit(row_key, item_id, text); });
  delegate.editorClosed.connect([this](bool save) { OnCloseEditor(save); });
}

void qmk_xgrid_panel::OnEnterEdit(int row_key, int item_id, const std::string& text) {
  edit_start_text = text;
  const std::string guid = GetActiveInstanceGuid();
  if (!canvas) return;
  canvas->SetCursorMode(qmk_imagew_canvas::mode_text);
  canvas->SetActivateLinkedModule(guid);
  canvas->target_caption = qmk_loc_current("Tabla de captura");
  C_LinkedModule* module = canvas->FindLinkedModule(guid);
  if (!module) return;
  varn_linkmodule_action action;
  action.code = "xgrid_set_selection";
  action.argument1 = Number(row_key);
  action.argument2 = Number(item_id);
  action.argument3 = text;
  if (!Send(module, action) || action.reply.empty()) return;
  if (const auto zone = qmk_xgrid_rules::ParseZoneReply(action.reply))
    OnShowCellArea.emit(zone->page, zone->left, zone->top, zone->right, zone->bottom, edit_start_text);
}

// The editor closed: a changed value goes to the module (numbers and amounts cleaned first).
// An editor closed with Escape kept its text, so it counts as unchanged.
void qmk_xgrid_panel::OnCloseEditor(bool) {
  qmk_app* app = qmk_app::instance();
  if (!app) return;
  const webui::WModelIndex index = model->index(app->xgrid_edit_row, app->xgrid_edit_column);
  const std::string value = index.isValid() ? webui::asString(index.data(webui::ItemDataRole::Edit)) : std::string();
  C_LinkedModule* module = ActiveLinkedModule();
  app->xgrid_editor = nullptr;
  if (!module) return;
  const bool changed = value != edit_start_text;
  const bool reload = changed && CommitEdit(module, value);
  varn_linkmodule_action selection;
  selection.code = "xgrid_set_selection";
  selection.argument1 = "-1";
  selection.argument2 = "-1";
  Send(module, selection);
  if (changed) {
    selection.code = "xgrid_savedata";
    Send(module, selection);
  }
  if (canvas) canvas->UpdateView();
  // After the module has saved and let the cell go, so the reload shows the stored value and
  // a keyboard move's next editor keeps its selection.
  if (reload) OnTablesChanged.emit();
}

bool qmk_xgrid_panel::CommitEdit(C_LinkedModule* module, const std::string& typed) {
  qmk_app* app = qmk_app::instance();
  const std::lock_guard<std::mutex> lock(CommitMutex());
  varn_linkmodule_action action;
  action.code = "xgrid_set_edited";
  action.argument1 = Number(app->xgrid_edit_irow);
  action.argument2 = Number(app->xgrid_edit_itemid);
  Send(module, action);
  std::string value = typed;
  const qmk_xgrid_table* slot = ActiveTable();
  const int record = app->xgrid_edit_column - 1;
  if (slot && record >= 0 && record < static_cast<int>(slot->columns.size()) && !value.empty()) {
    const std::string& type = slot->columns[record]->type;
    if (type == "number" || type == "amount") value = f_FormatDecimalSeparator(f_RemoveNotNumericChars(value), "");
  }
  action.code = "xgrid_set_newvalue";
  action.argument1 = Number(app->xgrid_edit_row);
  action.argument2 = Number(record);
  action.argument3 = value;
  action.reply.clear();
  Send(module, action);
  return action.reply == "1";
}

void qmk_xgrid_panel::OnEditNextItem(varn_xgrid_Edit_Delegate*, int row, int column, int direction) {
  if (row < 0 || column < 0 || !table_view) return;
  const auto editable = [this](int r, int c) { return model->index(r, c).flags().test(webui::ItemFlag::Editable); };
  const auto target =
      qmk_xgrid_rules::NextCell(direction, row, column, model->rowCount(), model->columnCount(), editable);
  // The move is done here, so no later reload repeats it.
  if (qmk_app* app = qmk_app::instance()) app->xgrid_move_pending = 0;
  if (target) GoToCell(target->row, target->column);
}

void qmk_xgrid_panel::do_text_selected(const std::string& text) {
  qmk_app* app = qmk_app::instance();
  if (!app || !app->xgrid_editor) return;
  app->xgrid_editor->setText(text);
  app->xgrid_editor->setFocus(true);
  app->xgrid_editor->selectAll();
}

void qmk_xgrid_panel::Handle_ColumnResized(int column, const webui::WLength& width) {
  qmk_app* app = qmk_app::instance();
  const qmk_xgrid_table* slot = ActiveTable();
  if (!batch || !slot || !app || !app->has_user()) return;
  app->user().save_param(qmk_xgrid_rules::WidthKey(slot->number, JobText(), column),
                         qmk_xgrid_rules::WidthText(width.value()));
}

int qmk_xgrid_panel::SelectedRow() const {
  if (!table_view) return -1;
  const std::vector<webui::WModelIndex> selected = table_view->selectedIndexes();
  return selected.empty() ? -1 : selected.front().row();
}

void qmk_xgrid_panel::SaveAndReload(C_LinkedModule* module, varn_linkmodule_action& action, bool handled) {
  if (handled) {
    action.code = "xgrid_savedata";
    if (Send(module, action)) OnLinkedObjectSelected(module);
  }
  OnTablesChanged.emit();
}

void qmk_xgrid_panel::add_row() {
  last_action = "add_row";
  C_LinkedModule* module = ActiveLinkedModule();
  if (!module) return;
  varn_linkmodule_action action;
  action.code = "xgrid_insert_row";
  const bool handled = Send(module, action);
  SaveAndReload(module, action, handled);
}

void qmk_xgrid_panel::add_row_over() {
  last_action = "add_row_over";
  C_LinkedModule* module = ActiveLinkedModule();
  const int row = SelectedRow();
  if (!module || row < 0) return;
  varn_linkmodule_action action;
  action.code = "xgrid_insert_row_before";
  action.param = row;
  if (qmk_app* app = qmk_app::instance()) app->xgrid_edit_row = row;
  const bool handled = Send(module, action);
  SaveAndReload(module, action, handled);
}

void qmk_xgrid_panel::add_row_under() {
  last_action = "add_row_under";
  C_LinkedModule* module = ActiveLinkedModule();
  const int row = SelectedRow();
  if (!module || row < 0) return;
  varn_linkmodule_action action;
  action.code = "xgrid_insert_row_after";
  action.param = row;
  if (qmk_app* app = qmk_app::instance()) app->xgrid_edit_row = row + 1;
  const bool handled = Send(module, action);
  SaveAndReload(module, action, handled);
}

void qmk_xgrid_panel::delete_selected_records() {
  last_action = "delete_selected_records";
  C_LinkedModule* module = ActiveLinkedModule();
  if (!module || !table_view) return;
  std::vector<webui::WModelIndex> selected = table_view->selectedIndexes();
  if (selected.empty()) return;
  std::sort(selected.begin(), selected.end(),
            [](const webui::WModelIndex& a, const webui::WModelIndex& b) { return a.row() > b.row(); });
  for (const webui::WModelIndex& index : selected) {
    varn_linkmodule_action remove;
    remove.code = "xgrid_remove_row";
    remove.param = index.row();
    Send(module, remove);
  }
  varn_linkmodule_action action;
  SaveAndReload(module, action, true);
}
