/*
 * Opens a line edit on a table cell and turns its key presses into saving, cancelling or moving to
 * another cell. createEditor fills the session's cell-edit record, and handle_KeyWentDown later
 * reads the position and the opening text from it to work out the move. Closing runs through
 * doCloseEditor, which informs the view first and the panel second. Signals are emitted under a
 * Busy guard, so that the panel can see that the delegate is still in use.
 */
#include "varn_xgrid_Edit_Delegate.h"

#include "qmk_xgrid_rules.h"

#include <webserver/session/qmk_app.h>

#include <webui/ItemValue.h>
#include <webui/KeyRule.h>
#include <webui/WKeyEvent.h>
#include <webui/WLineEdit.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The text of a data role as an integer (a text that is not a number gives 0).
int RoleNumber(const webui::WModelIndex& index, int role) {
  return std::atoi(webui::asString(index.data(role)).c_str());
}

// The keys the editor turns into moves keep the browser from acting on them (Tab would
// leave the field, Ctrl+arrows move the caret by words).
void TakeOverMoveKeys(webui::WLineEdit& editor) {
  using webui::KeyboardModifier;
  webui::preventDefaultKeys(editor, {{9, 9, {}, {}},
                                     {38, 38, {}, {}},
                                     {40, 40, {}, {}},
                                     {37, 37, KeyboardModifier::Control, {}},
                                     {39, 39, KeyboardModifier::Control, {}}});
}

}  // namespace

varn_xgrid_Edit_Delegate::varn_xgrid_Edit_Delegate() = default;

varn_xgrid_Edit_Delegate::~varn_xgrid_Edit_Delegate() {
  // The view's editor goes with its view; the session must not keep pointing at it.
  if (qmk_app* app = qmk_app::instance()) app->xgrid_editor = nullptr;
}

std::unique_ptr<webui::WWidget> varn_xgrid_Edit_Delegate::createEditor(const webui::WModelIndex& index) const {
  const std::string text = webui::asString(index.data(webui::ItemDataRole::Edit));
  auto editor = std::make_unique<webui::WLineEdit>(text);
  // Ownership passes to the caller on return; the handlers keep this plain pointer, which is valid
  // as long as the editor exists.
  webui::WLineEdit* line = editor.get();
  line->setObjectName("xgrid_cell_editor");
  line->addStyleClass("form-control-sm");
  line->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  line->enterPressed().connect([this, line] { doCloseEditor(line, true); });
  line->escapePressed().connect([this, line] { doCloseEditor(line, false); });
  line->blurred().connect([this, line] { doCloseEditor(line, true); });
  line->keyWentDown().connect([this, line](const webui::WKeyEvent& event) { handle_KeyWentDown(line, event); });
  TakeOverMoveKeys(*line);
  line->setFocus(true);
  line->selectAll();
  const int row_key = RoleNumber(index, webui::ItemDataRole::User + 1);
  const int item_id = RoleNumber(index, webui::ItemDataRole::User + 2);
  if (qmk_app* app = qmk_app::instance()) {
    app->xgrid_edit_row = index.row();
    app->xgrid_edit_column = index.column();
    app->xgrid_edit_irow = row_key;
    app->xgrid_edit_itemid = item_id;
    // -1 stands for no target, so the target of an earlier move can't be taken for one of this
    // edit.
    app->xgrid_next_row = app->xgrid_next_column = -1;
    app->xgrid_editor = line;
    // Kept so that handle_KeyWentDown can tell a changed text from an untouched one.
    app->xgrid_edit_text = text;
  }
  // The record is complete before the signal goes out, so its slots can read it. The view has not
  // received the editor yet at this point.
  const Busy busy(*this);
  editStarted.emit(row_key, item_id, text);
  return editor;
}

std::any varn_xgrid_Edit_Delegate::editState(webui::WWidget* editor, const webui::WModelIndex&) const {
  auto* line = dynamic_cast<webui::WLineEdit*>(editor);
  // A null pointer or another kind of widget fails the cast and gives an empty state.
  return line ? std::any(line->text()) : std::any();
}

void varn_xgrid_Edit_Delegate::setEditState(webui::WWidget* editor, const std::any& state) const {
  auto* line = dynamic_cast<webui::WLineEdit*>(editor);
  if (line) line->setText(webui::asString(state));
}

void varn_xgrid_Edit_Delegate::doCloseEditor(webui::WWidget* editor, bool save) const {
  // The guard is a counter because calls nest: a move that commits raises it to 1 in
  // handle_KeyWentDown and to 2 here, and it is back at 0 only when both have returned.
  const Busy busy(*this);
  closeEditor().emit(editor, save);
  editorClosed.emit(save);
}

void varn_xgrid_Edit_Delegate::handle_KeyWentDown(webui::WLineEdit* editor, const webui::WKeyEvent& event) const {
  qmk_app* app = qmk_app::instance();
  // Reacts only to the editor on record; a key event from an earlier one would be combined with
  // the wrong cell position.
  if (!app || !app->xgrid_editor || app->xgrid_editor != editor) return;
  const int code = static_cast<int>(event.key());
  const bool ctrl = event.modifiers().test(webui::KeyboardModifier::Control);
  const auto move = qmk_xgrid_rules::KeyMove(code, ctrl, app->xgrid_edit_row, app->xgrid_edit_column);
  if (!move) return;  // typing: nothing of it is written anywhere
  const Busy busy(*this);
  std::printf("%d, %d\n", code, code);
  // The target has to be stored before either branch below, because both emit signals whose slots
  // may act on it.
  app->xgrid_next_row = move->row;
  app->xgrid_next_column = move->column;
  app->xgrid_move_pending = 1;
  // With "12" at opening, an unchanged "12" merely asks for the move, while "13" is saved first.
  if (editor->text() != app->xgrid_edit_text)
    doCloseEditor(editor, true);  // the commit's reload goes to the target
  else
    moveRequested.emit(const_cast<varn_xgrid_Edit_Delegate*>(this), app->xgrid_edit_row, app->xgrid_edit_column,
                       move->direction);
}
