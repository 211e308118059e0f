#pragma once
// "Seleccione tipo": the document types of the batch's job with the master keys linked to
// them, most used first, filtered by key or type name 1000 ms after the last key; the
// chosen type's id is the result. "Visualizar" shows the selected type's sample page.

#include <webui/WDialog.h>

#include <memory>
#include <string>

class C_Varnex_Job;

namespace webui {
class WLineEdit;
class WStandardItemModel;
class WTableView;
class WTimer;
}  // namespace webui

class qmk_search_type : public webui::WDialog {
 public:
  qmk_search_type(C_Varnex_Job* job, const std::string& title);
  ~qmk_search_type() override;

  // Runs the dialog modally; true when a type was chosen (selectedTypeId).
  bool ShowDialog();
  void handle_Populate();
  void handle_ok();
  void handle_view();

  // The filter as applied: lower case, quotes removed.
  static std::string CleanFilter(const std::string& typed);

  C_Varnex_Job* batchJob = nullptr;
  std::unique_ptr<webui::WTimer> filterTimer;
  std::shared_ptr<webui::WStandardItemModel> typeModel;
  webui::WTableView* typeTable = nullptr;
  std::string selectedTypeId;
  webui::WLineEdit* filterBox = nullptr;
  std::string filterText;
  int populations = 0;  // how many times the table was filled

 private:
  void ApplyFilter();
  std::string SelectedTypeId() const;
};
