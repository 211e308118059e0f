/*
 * Moves item data between a model and the cells of a view. Drawing reads the check state, icon and
 * text by role. Editing goes in three steps: createEditor() fills a line edit from the Edit role,
 * editState() takes its text out as a std::any, and setModelData() writes that value back.
 */
#include "WItemDelegate.h"

#include "HtmlEscape.h"
#include "ItemValue.h"
#include "WAbstractItemModel.h"
#include "WLineEdit.h"

namespace webui {

void WItemDelegate::renderCell(std::string& out, const WModelIndex& index) const {
  std::any check = index.data(ItemDataRole::CheckState);
  // The pointer form of any_cast gives null for an empty or differently typed value, so such a
  // cell gets no box.
  if (const CheckState* state = std::any_cast<CheckState>(&check)) {
    out += "<input type=\"checkbox\" class=\"form-check-input me-1\"";
    out += index.flags().test(ItemFlag::UserCheckable) ? " data-chk=\"1\"" : " disabled";
    out += *state == CheckState::Checked ? " checked>" : ">";
  }
  std::string icon = asString(index.data(ItemDataRole::Decoration));
  if (!icon.empty()) out += "<img class=\"webui-item-icon\" src=\"" + escapeHtml(icon) + "\" alt=\"\">";
  out += escapeHtml(asString(index.data(ItemDataRole::Display)));
}

std::unique_ptr<WWidget> WItemDelegate::createEditor(const WModelIndex& index) const {
  auto editor = std::make_unique<WLineEdit>(asString(index.data(ItemDataRole::Edit)));
  editor->addStyleClass("form-control-sm");
  return editor;
}

std::any WItemDelegate::editState(WWidget* editor, const WModelIndex&) const {
  auto* edit = dynamic_cast<WLineEdit*>(editor);
  // For another kind of editor the state is empty, and setModelData() then leaves the model
  // untouched.
  return edit ? std::any(edit->text()) : std::any();
}

void WItemDelegate::toggleCheck(WAbstractItemModel* model, const WModelIndex& index) const {
  if (!model || !index.flags().test(ItemFlag::UserCheckable)) return;
  std::any check = index.data(ItemDataRole::CheckState);
  const CheckState* state = std::any_cast<CheckState>(&check);
  // Only Checked turns to Unchecked; a partially checked or missing state becomes Checked.
  const bool checked = state && *state == CheckState::Checked;
  model->setData(index, checked ? CheckState::Unchecked : CheckState::Checked, ItemDataRole::CheckState);
}

void WItemDelegate::setModelData(const std::any& editState, WAbstractItemModel* model, const WModelIndex& index) const {
  if (model && editState.has_value()) model->setData(index, editState, ItemDataRole::Edit);
}

}  // namespace webui
