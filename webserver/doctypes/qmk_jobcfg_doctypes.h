#pragma once
// The job page of the job's document types: at most 200 types, newest first, filtered by who
// edited them (or the system's, or those to configure) and by a search text that runs a
// second after the last key; per type its sample page, its activity log, its configuration
// state, the release of its edit lock, and the deletion of ticked types (or of a type whose
// definition is missing from the job's folder).

#include <map>
#include <memory>
#include <string>

class C_Varnex_Job;
struct qmk_doctypes_row;
namespace webui {
class WComboBox;
class WContainerWidget;
class WLineEdit;
class WPushButton;
class WTable;
class WTableCell;
class WTimer;
class WToolBar;
class WVBoxLayout;
}  // namespace webui

class qmk_jobcfg_doctypes {
 public:
  // The most types a population shows; the others are counted.
  static constexpr int kShownTypes = 200;
  static constexpr int kSearchDelayMs = 1000;

  explicit qmk_jobcfg_doctypes(C_Varnex_Job* job);
  ~qmk_jobcfg_doctypes();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();
  void PopulateDocumentTypes();
  void Handle_SearchBoxEdited();
  void Handle_SearchTimeout();

 private:
  // What a row's actions work on, taken when the row was built.
  struct RowType {
    std::string id;
    std::string name;
  };
  void AddToolbar(webui::WContainerWidget& header);
  void AddFilterEntries(webui::WComboBox& box);
  void HandleFilterChanged();
  void HeaderRow();
  void AddRow(int row, const qmk_doctypes_row& values);
  void AddStateButtons(webui::WTableCell& cell, const RowType& type, const std::string& state);
  void AddLockButtons(webui::WTableCell& cell, const RowType& type, const std::string& lock);
  void AddTotals(int row, int records, long long uses);
  // The rows that hold types: from 1 up to the row before the totals row.
  int LastTypeRow() const;
  void ViewType(const RowType& type);
  void ViewTypeLog(const RowType& type);
  void SetState(webui::WTableCell* cell, const RowType& type, const std::string& state, int button);
  void CheckIn(webui::WPushButton* unlock, webui::WPushButton* lock, const RowType& type);
  void RemoveMissingType(webui::WTableCell* cell, const RowType& type);
  void DeleteTicked();

  C_Varnex_Job* job;
  webui::WTable* table = nullptr;
  webui::WLineEdit* search_box = nullptr;
  webui::WComboBox* filter_box = nullptr;
  std::string search_text;
  std::string filter_code;
  std::map<int, std::string> row_types;       // table row → type id
  std::map<int, std::string> filter_entries;  // filter box index → filter code
  std::unique_ptr<webui::WTimer> search_timer;
};
