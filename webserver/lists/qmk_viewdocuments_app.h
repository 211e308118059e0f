#pragma once
// The document list ("/DocumentsView"): the documents of one of the user's jobs through a
// named view, with the job and view selectors, the search bar, the sort strip, the action bar
// and the page preview beside a table that fills 70 rows at a time. Administrators save,
// update and delete the job's views; each handler checks that right again.

#include "qmk_batch_status_change.h"
#include "varn_DocList_Model.h"
#include "varn_docview_field.h"

#include <webserver/session/qmk_screen.h>

#include <webui/WObject.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace webui {
class WComboBox;
class WLength;
class WResource;
class WSuggestionPopup;
class WLineEdit;
class WMouseEvent;
class WPopupMenu;
class WPushButton;
class WScrollEvent;
class WSplitButton;
class WTable;
class WTableView;
class WText;
class WTimer;
class WToolBar;
class WVBoxLayout;
class WWidget;
namespace Http {
class Response;
}
}  // namespace webui

class qmk_imagew_canvas;
struct varn_docview_filter_context;
struct varn_docview_query_input;

// The document lookup's row: where a document lies (ids without braces).
struct varn_docview_document {
  std::string job_name, id_job, id_batch, batch_name;
  int doc_dirid = 0;
  std::string job_key() const { return job_name + "@" + id_job; }
  std::string batch_key() const { return job_key() + "\\" + batch_name; }
};

class qmk_viewdocuments_app : public qmk_screen, public webui::WObject {
 public:
  static constexpr int kPageSize = 70;

  qmk_viewdocuments_app();
  ~qmk_viewdocuments_app() override;

  // Builds the screen into the dispatcher's layout and selects the remembered job; 1.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  void select_job(const std::string& job, const std::string& view);
  int select_view(const std::string& view_id);
  void CacheExternalUserList(const std::string& list_name);
  void prepare_view_fields();

  // Saved views.
  int load_current_view_fromXML();
  int save_as();
  int update_view();
  int delete_current_view();
  void Handle_ColumnHeaderClicked(int column, const webui::WMouseEvent& mouse);
  void Handle_ColumnResized(int column, const webui::WLength& width);

  // The search bar.
  void prepare_search_toolbar();
  void Handle_SearchBoxEdited();
  void Handle_SearchTimeout();
  int clear_search_toolbar();

  // The table.
  void populate_current_view();
  int AddOnePage();
  void handle_table_scrolled(const webui::WScrollEvent& event);
  void prepare_sort_toolbar();

  // The view dialogs of "Opciones" (administrators; each checks that right again).
  void dlg_select_view_fields();
  void dlg_sort_columns();
  void dlg_select_def_filter();
  const view_field* find_view_field(const std::string& dbname) const { return view_.Find(dbname); }
  void add_def_filter_row(webui::WTable* table, const std::string& field, const std::string& cond,
                          const std::string& value, const std::string& andor);
  void handle_def_filter_field_changed(webui::WTable* table, webui::WComboBox* fields);
  void dlg_select_def_filter_add_field_conditions_suggestions(webui::WSuggestionPopup* popup, const std::string& dbname,
                                                              webui::WComboBox* conditions);
  void move_column_row_up(webui::WPushButton* button, webui::WTable* table);
  void move_column_row_down(webui::WPushButton* button, webui::WTable* table);

  // The document actions.
  void handle_selection_changed();
  void UpdateButtonsState();
  int request_batch(const std::string& doc_id);
  int open_document(const std::string& doc_id);
  void show_document_history();
  void Handle_Set_Status();

  // User fields and their value lists (`flag`: the column is kept in qmv_doc_status).
  int set_user_field_for_selection(const std::string& dbname, const std::string& value, int flag);
  int update_record(const std::string& doc_id, const std::string& dbname, const std::string& value, int flag);
  int update_user_field_value(const std::string& dbname, const std::string& old_value, const std::string& new_value,
                              int flag);
  void dlg_list_manteinance(const std::string& list, const std::string& dbname, int flag);
  int add_list_value(const std::string& list, const std::string& value, const std::string& icon);
  int update_list_value(const std::string& list, const std::string& old_value, const std::string& new_value,
                        const std::string& icon);
  int delete_list_value(const std::string& list, const std::string& value);

  // The CSV download: the right (an administrator, or "perms.docstab.downloaddata" "1"), read
  // at each request, and the file of the view as it stands.
  bool MayDownload() const;
  int write_view_csv(webui::WResource& resource, webui::Http::Response& response);

 private:
  std::unique_ptr<webui::WToolBar> MainToolBar();
  void AddJobButton(webui::WToolBar& bar);
  void AddViewButton(webui::WToolBar& bar);
  void AddOptionsButton(webui::WToolBar& bar);
  webui::WPushButton* AddToggle(webui::WToolBar& bar, const char* name, const char* icon, const char* tooltip,
                                const char* label, const char* key, std::function<webui::WWidget*()> panel);
  webui::WPushButton* AddAction(const char* name, const char* text, const char* icon, const char* tooltip);
  void FillActionBar();
  void RestorePanels();
  void SelectInitialJob();
  void RebuildViewMenu(const std::string& job_id);
  bool IsAdministrator() const;
  // The boxes' (column, text) pairs, each text stored for the view and user.
  std::vector<std::pair<std::string, std::string>> StoreSearchTexts();
  varn_docview_filter_context FilterContext();
  void AttachSuggestions(const view_field& field, webui::WLineEdit* box);
  void ApplyHeaders();
  webui::WSplitButton* AddSortButton(const std::string& label, const std::string& icon, const std::string& name);
  void AddFieldButtons();
  void FillColumnEntries(webui::WPopupMenu& menu, const std::function<void(const std::string&)>& chosen);
  // The table's statement input as a fill builds it, with the batch name expression.
  varn_docview_query_input QueryInput(std::string& regex_filter);
  std::vector<std::pair<std::string, std::string>> SearchTexts() const;
  void MoveColumnRow(webui::WTable* table, int from, int to);
  void AttachDownload();
  void ForgetDownload();
  bool MaySetStatus() const;
  // The table's pages from the fill's reader, formatted.
  varn_DocList_Model::Window::Source PageSource();
  // The fill's count: after its first page, on the answer to the page's next request (a large
  // job's count takes longer than its page); a later fill's count replaces it.
  void ShowCountAfterPage();
  void ShowCount(const varn_docview_reader& reader);
  std::vector<varn_DocList_Row> FormatRows(const std::vector<varn_docview_record>& records) const;
  // The document lookup; none when the document is not found or the lookup fails (reported
  // for `method`).
  std::optional<varn_docview_document> LookupDocument(const std::string& doc_id, const std::string& method);
  void ShowPreview(const varn_docview_document& document, const std::string& doc_id);
  std::vector<std::string> SelectedDocIds() const;
  // The user-field statement's table and key column.
  std::string UserFieldTable(int flag) const;
  // The list table's checked, quoted name; empty when it fails the check.
  std::string CheckedListTable(const std::string& list);

  varn_docview_definition view_;  // view_fields, orderview_fields, sort_fields, sizes, def_filters, labels
  std::shared_ptr<varn_DocList_Model> table_model;
  webui::WTableView* table = nullptr;
  std::shared_ptr<varn_docview_reader> view_recordset;
  int fill_number_ = 0;
  std::string current_job;
  std::string current_view_id;
  std::vector<std::string> user_jobs_;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> user_lists;
  std::map<std::string, std::map<std::string, std::string>> user_list_icons;

  webui::WSplitButton* job_button = nullptr;
  webui::WSplitButton* view_button = nullptr;
  webui::WPopupMenu* view_menu = nullptr;
  webui::WSplitButton* options_button = nullptr;
  std::vector<std::pair<std::string, webui::WLineEdit*>> search_boxes;
  std::vector<std::unique_ptr<webui::WObject>> suggestions_;
  webui::WToolBar* filter_bar = nullptr;
  webui::WToolBar* sort_bar = nullptr;
  webui::WToolBar* action_bar = nullptr;
  webui::WTable* search_table = nullptr;
  webui::WTable* sort_table = nullptr;
  std::unique_ptr<webui::WTimer> search_timer;
  webui::WPushButton* refresh_button = nullptr;
  webui::WPushButton* show_actions_button = nullptr;
  webui::WPushButton* show_filters_button = nullptr;
  webui::WPushButton* show_sort_button = nullptr;
  webui::WPushButton* show_viewer_button = nullptr;
  webui::WPushButton* clear_search_button = nullptr;
  webui::WPushButton* open_button = nullptr;
  webui::WPushButton* request_button = nullptr;
  webui::WPushButton* download_button = nullptr;
  webui::WPushButton* set_status_button = nullptr;
  webui::WPushButton* history_button = nullptr;
  qmk_imagew_canvas* viewer = nullptr;
  webui::WWidget* viewer_widget_ = nullptr;
  webui::WText* status_text = nullptr;
  std::string current_docid;
  std::string batch_name_filter;
  std::shared_ptr<webui::WResource> download_resource_;
  std::map<std::string, qmk_batch_ref> selected_batches;
  // The value boxes' suggestions of the open "Filtrar registros" dialog.
  std::map<webui::WLineEdit*, std::unique_ptr<webui::WSuggestionPopup>> filter_popups_;
};
