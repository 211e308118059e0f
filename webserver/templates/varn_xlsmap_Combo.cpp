/*
 * Edits a cell through a combo box wrapped in a container, with the choice's index as the edit
 * state. Opening reads the index from the cell's user data and selects it; closing with saving
 * reads it back from the combo and writes the index and its entry to the model. The index is
 * stored as text, so the reading and writing sides must keep the same form.
 */
#include "varn_xlsmap_Combo.h"

#include <webui/ItemValue.h>
#include <webui/WAbstractItemModel.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WStringListModel.h>

namespace {

// The combo must stay the container's first child, as it is found by position; any other editor
// gives null, which the callers check.
webui::WComboBox* ComboOf(webui::WWidget* editor) {
  auto* box = dynamic_cast<webui::WContainerWidget*>(editor);
  if (!box || box->children().empty()) return nullptr;
  return dynamic_cast<webui::WComboBox*>(box->children().front().get());
}

}  // namespace

int varn_xlsmap_Combo::StoredChoice(const webui::WModelIndex& index) {
  try {
    // Empty or non-numeric text and a number too large for an int make the conversion throw, which
    // ends in choice 0.
    return std::stoi(webui::asString(index.data(webui::ItemDataRole::User)));
  } catch (const std::exception&) {
    return 0;
  }
}

std::unique_ptr<webui::WWidget> varn_xlsmap_Combo::createEditor(const webui::WModelIndex& index) const {
  auto editor = std::make_unique<webui::WContainerWidget>();
  webui::WContainerWidget* container = editor.get();
  auto* combo = container->addNew<webui::WComboBox>();
  combo->setObjectName("xls_map_choice");
  combo->setWidth(webui::WLength(100, webui::LengthUnit::Percentage));
  for (const std::string& choice : choices_->stringList()) combo->addItem(choice);
  setEditState(container, StoredChoice(index));
  combo->activated().connect([this, container](int) { closeEditor().emit(container, true); });
  combo->enterPressed().connect([this, container] { closeEditor().emit(container, true); });
  combo->escapePressed().connect([this, container] { closeEditor().emit(container, false); });
  return editor;
}

std::any varn_xlsmap_Combo::editState(webui::WWidget* editor, const webui::WModelIndex&) const {
  webui::WComboBox* combo = ComboOf(editor);
  return combo ? std::any(combo->currentIndex()) : std::any();
}

void varn_xlsmap_Combo::setEditState(webui::WWidget* editor, const std::any& value) const {
  webui::WComboBox* combo = ComboOf(editor);
  if (!combo) return;
  // The pointer form of the cast gives null instead of throwing when the state is empty or holds
  // another type, and the first entry is then selected.
  const int* index = std::any_cast<int>(&value);
  combo->setCurrentIndex(index ? *index : 0);
}

void varn_xlsmap_Combo::setModelData(const std::any& editState, webui::WAbstractItemModel* model,
                                     const webui::WModelIndex& index) const {
  const int* chosen = std::any_cast<int>(&editState);
  // Nothing is written unless the index fits the list as it is now: with 3 entries, 0 to 2 pass,
  // while -1 and 3 leave the cell as it was.
  if (!model || !chosen || *chosen < 0 || *chosen >= choices_->rowCount()) return;
  model->setData(index, std::to_string(*chosen), webui::ItemDataRole::User);
  model->setData(index, choices_->stringList()[*chosen], webui::ItemDataRole::Display);
}
