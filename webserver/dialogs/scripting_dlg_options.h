#pragma once
// The selection dialog that a script fills with columns and rows (through the host
// callbacks) and shows to the user; it answers the chosen row's value. A filter box narrows
// the rows to those with a cell containing its text.

#include "qmk_seloption_state.h"

#include <webui/WDialog.h>

#include <memory>
#include <string>

namespace webui {
class WContainerWidget;
class WLineEdit;
class WPushButton;
class WScrollArea;
class WStandardItemModel;
class WTableView;
}  // namespace webui

class scripting_dlg_options : public webui::WDialog {
 public:
  // How a column's format ("sz:N|align:Left|Right|Center") lays it out.
  struct ColumnLook {
    int width = 100;             // pixels
    std::string align = "Left";  // "Left", "Right" or "Center"
  };
  static ColumnLook ParseColumnFormat(const std::string& format);

  scripting_dlg_options(const std::string& title, const qmk_seloption_state& state);
  ~scripting_dlg_options() override;

  // Runs the dialog modally; the chosen row's value, or empty when cancelled.
  std::string ShowDialog();
  void Populate(const std::string& filter);

 private:
  void BuildTable(webui::WScrollArea* scroll);
  void BuildToolBar(webui::WContainerWidget* box);
  void BuildButtons();
  void AppendRow(int row);
  bool RowMatches(int row, const std::string& lower_filter) const;

  void Handle_SearchBoxEdited();
  void handleOk();
  void activation();
  void table_selectionChanged();

  const qmk_seloption_state& state_;
  std::shared_ptr<webui::WStandardItemModel> model;
  webui::WTableView* table = nullptr;
  webui::WLineEdit* search_edit = nullptr;
  std::string selected_value;
  std::string filter_text;
  webui::WPushButton* ok_button = nullptr;
  webui::WPushButton* cancel_button = nullptr;
  std::vector<std::string> aligns_;  // style class of each column's cells
};
