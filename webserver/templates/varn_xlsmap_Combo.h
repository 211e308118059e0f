#pragma once
// The editor of a choice column of the column mapping view: a combo box over the column's
// choice list, opened on the cell's stored choice (its user data index). A choice, or Enter,
// ends the edit with saving; Escape without. The choice is stored as the cell's user data
// (the index) and then its display text (the entry).

#include <webui/WItemDelegate.h>

#include <memory>

namespace webui {
class WStringListModel;
}

class varn_xlsmap_Combo : public webui::WItemDelegate {
 public:
  explicit varn_xlsmap_Combo(std::shared_ptr<webui::WStringListModel> choices) : choices_(std::move(choices)) {}

  std::unique_ptr<webui::WWidget> createEditor(const webui::WModelIndex& index) const override;
  // The chosen index, an int.
  std::any editState(webui::WWidget* editor, const webui::WModelIndex& index) const override;
  void setEditState(webui::WWidget* editor, const std::any& value) const;
  void setModelData(const std::any& editState, webui::WAbstractItemModel* model,
                    const webui::WModelIndex& index) const override;

  // The cell's choice index (its user data), 0 when it has none.
  static int StoredChoice(const webui::WModelIndex& index);

 private:
  std::shared_ptr<webui::WStringListModel> choices_;
};
