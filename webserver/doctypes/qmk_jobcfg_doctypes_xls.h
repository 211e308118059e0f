#pragma once
// The job page of the spreadsheet headers recorded for the document types of every job that
// have a master key, filtered by two period boxes on the types' creation and modification
// dates, with the activity of the header clicked last; administrators download the list as
// a CSV file in the 8-bit code page of the older desktop tools.

#include "qmk_doctypes_xls_query.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class _download_jobcfg_doctypes_xls_resource;
namespace webui {
class WComboBox;
class WPushButton;
class WStandardItemModel;
class WTableView;
class WToolBar;
class WVBoxLayout;
}  // namespace webui

// The periods chosen on the page, shared with its download, which answers on an HTTP thread:
// the page sets them under the lock at each change and the download copies them under it.
class qmk_doctypes_xls_periods {
 public:
  void Set(qmk_xls_period created, qmk_xls_period modified);
  std::pair<qmk_xls_period, qmk_xls_period> Get() const;

 private:
  mutable std::mutex mutex_;
  qmk_xls_period created_ = qmk_xls_period::None;
  qmk_xls_period modified_ = qmk_xls_period::None;
};

class qmk_jobcfg_doctypes_xls {
 public:
  qmk_jobcfg_doctypes_xls();
  ~qmk_jobcfg_doctypes_xls();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();
  void prepare_query_where();
  void PopulateDocumentTypesXls(webui::WTableView* view);
  void PopulateDocumentTypesXls_log(webui::WTableView* view);
  void handle_t1_item_clicked();

 private:
  void AddToolbar(webui::WToolBar& bar);
  std::unique_ptr<webui::WComboBox> PeriodBox(const char* first, const std::string& name);

  std::shared_ptr<webui::WStandardItemModel> headers_model;
  webui::WTableView* headers_view = nullptr;
  webui::WPushButton* download_button = nullptr;
  webui::WComboBox* modified_box = nullptr;
  webui::WComboBox* created_box = nullptr;
  std::shared_ptr<qmk_doctypes_xls_periods> periods;
  std::map<int, std::string> row_headers;  // list row → xls_header_id
  std::string selected_header;
  std::shared_ptr<webui::WStandardItemModel> log_model;
  webui::WTableView* log_view = nullptr;
  std::shared_ptr<_download_jobcfg_doctypes_xls_resource> download;
};
