#pragma once
// The currency translation table (varnsys_xls_currency_trans), system-wide: the value a found
// text translates to ("Traducir a", `src`, the row's key) and the text to search for
// ("Buscar", `trans`). Cells are edited by a click and stored at once; "Añadir" inserts a
// pair, "Borrar" deletes the selected row. Nothing waits for "Aceptar".

#include <webui/WDialog.h>

#include <map>
#include <memory>
#include <string>

namespace webui {
class WLineEdit;
class WPushButton;
class WStandardItem;
class WStandardItemModel;
class WTableView;
}  // namespace webui

class qmk_dlg_currencie_translation : public webui::WDialog {
 public:
  explicit qmk_dlg_currencie_translation(const std::string& title);
  ~qmk_dlg_currencie_translation() override;

  // Runs the dialog modally; true when it was accepted.
  bool ShowDialog();
  // Reloads the table from the database.
  bool Populate();
  // One statement each; true on success. A failure is shown with the database's reason.
  bool do_insert(const std::string& src, const std::string& trans);
  bool do_update(const std::string& new_src, const std::string& trans, const std::string& old_src);
  bool do_delete(const std::string& src);

  void handle_add_clicked();
  void handle_delete_clicked();
  void handle_selection_changed();
  void handle_item_changed(webui::WStandardItem* item);

 private:
  std::unique_ptr<webui::WTableView> CreateTable();
  std::unique_ptr<webui::WWidget> CreateForm();
  void ShowDbError(const std::string& description);

  std::shared_ptr<webui::WStandardItemModel> model_;
  webui::WTableView* view_ = nullptr;
  std::map<int, std::string> row_src_;  // model row -> the `src` the row was read with
  webui::WLineEdit* src_edit_ = nullptr;
  webui::WLineEdit* trans_edit_ = nullptr;
  webui::WPushButton* delete_button_ = nullptr;
  bool ready_ = true;
};
