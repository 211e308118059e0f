#pragma once
// The documents of an open batch as rows of a table: a status column, the document number
// and one column per index field the user may see, with a toolbar (refresh, text filter and
// optionally the workspace's document filters). Remembers column widths and hidden columns
// per user and job, and reports the document of a single selected row.

#include <webui/Signal.h>

#include <webui/WLength.h>
#include <webui/WObject.h>
#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

class BatchGridDelegate;
class C_Varnex_Batch;
class C_Varnex_Job;
class varn_BatchData_Model;
class varn_item;
class varn_user_field_info;

namespace webui {
class WLineEdit;
class WPushButton;
class WStandardItem;
class WTableView;
class WTimer;
class WToolBar;
class WVBoxLayout;
}  // namespace webui

class qmk_batch_tableview : public webui::WObject {
 public:
  explicit qmk_batch_tableview(C_Varnex_Batch* batch);
  ~qmk_batch_tableview() override;

  // The toolbar and the table in a new layout for the caller; a nonzero flag adds the four
  // document filter buttons.
  std::unique_ptr<webui::WVBoxLayout> CreateView(int filter_flag);
  void InitModel();
  bool PopulateBatch();
  void UpdateBatchData(int update);
  void set_selected_fsdoc(varn_item* document);
  void UpdateHiddenColumns();
  void ShowColumnsDialog();

  void Handle_SearchBoxEdited();
  void filter_update_timer();
  void Handle_btRefresh_clicked();
  void Handle_ColumnResized(int column, const webui::WLength& width);
  void handle_selection_changed();

  webui::Signal<varn_item*>& document_selected() { return document_selected_; }
  // The rows an operation on "the selected documents" takes: the selected ones in model
  // order, or every row when none is selected.
  std::vector<int> ChosenRows() const;
  // The document a row holds (null for none).
  varn_item* RowDocument(int row) const;

  // Whether a field of the job gets a column for a user (administrator or not).
  static bool IsFieldColumn(const varn_user_field_info& field, bool administrator);
  // True when every word occurs in the search text.
  static bool MatchesWords(const std::vector<std::string>& words, const std::string& search_text);
  // The document number as the grid shows it ("%04d" of the position from 0, plus 1).
  static std::string DocumentNumber(int position);
  // User parameter keys of a column's width and of the hidden columns.
  static std::string ColumnWidthKey(const std::string& job_basedir, int column);
  static std::string HiddenColumnsKey(const std::string& job_guid);
  // The width parameter's text, and back (0 when empty or not a number).
  static std::string WidthText(double pixels);
  static int WidthFromText(const std::string& text);

  C_Varnex_Batch* batch;
  std::unique_ptr<webui::WTimer> filter_timer;
  std::shared_ptr<varn_BatchData_Model> model;
  std::shared_ptr<BatchGridDelegate> id_delegate;
  std::shared_ptr<BatchGridDelegate> value_delegate;
  webui::WToolBar* toolbar = nullptr;
  webui::WTableView* view = nullptr;
  webui::WLineEdit* filter_edit = nullptr;
  std::string filter_text;
  webui::WPushButton* bt_indexed = nullptr;
  webui::WPushButton* bt_errors = nullptr;
  webui::WPushButton* bt_to_index = nullptr;
  webui::WPushButton* bt_all = nullptr;
  int notify_selection = 1;
  std::map<std::string, std::string> hidden_columns;

 private:
  std::vector<varn_user_field_info*> ColumnFields() const;
  bool UserIsAdministrator() const;
  std::string UserParam(const std::string& key) const;
  void SaveUserParam(const std::string& key, const std::string& value) const;
  std::string SearchText(varn_item* document, int position, const std::vector<varn_user_field_info*>& fields) const;
  void FillStatus(webui::WStandardItem* item, varn_item* document) const;
  void FillIdMark(webui::WStandardItem* item, varn_item* document, bool new_row) const;
  static void FillFieldCell(webui::WStandardItem* item, varn_item* document, const varn_user_field_info& field);
  void AppendDocumentRow(varn_item* document, int position, const std::vector<varn_user_field_info*>& fields);
  void RefreshRow(int row, const std::vector<varn_user_field_info*>& fields);

  webui::Signal<varn_item*> document_selected_;
  // The widgets belong to the caller's tree and may outlive the grid: their slots go with it.
  std::vector<boost::signals2::scoped_connection> connections_;
};
