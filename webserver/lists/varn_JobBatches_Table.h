#pragma once
// The batch grid of the batch list: the batches of the signed-in user's jobs, 70 rows a page
// as the user scrolls (each page a fresh bounded query after the last row read; the model
// holds only the pages last shown), narrowed by a search text, sorted by a clicked column;
// column widths and the sort are kept per user. The disk
// synchronisation fills it from the batch folders instead, writing their status rows.

#include "varn_JobBatches_Model.h"

#include <core/batch/BatchGridQuery.h>
#include <webui/WObject.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webui {
class WLength;
class WMouseEvent;
class WScrollEvent;
class WTableView;
}  // namespace webui

class qmk_app;

class varn_JobBatches_Table : public webui::WObject {
 public:
  static constexpr int kPageSize = varn_JobBatches_Model::kPageRows;
  static constexpr const char* kTableName = "varn_JobBatches_Table";

  varn_JobBatches_Table();
  ~varn_JobBatches_Table() override;

  // The new view (the caller adds it to a layout), filled from the database.
  std::unique_ptr<webui::WTableView> CreateView();
  // Prepares the columns and fills the grid: from the database (0) or from disk (nonzero). 1.
  int PopulateBatches(int from_disk);
  // The first page of a fresh query. 1.
  int PopulateDatabaseBatches();
  // The next page; 1 when more rows may follow, 0 at the end or after a disk fill.
  int AddOnePage();
  // Stores the lower-cased text and fills again when it changed; false before CreateView.
  bool SetFilter(const std::string& text);
  const std::string& filter() const { return filter_; }
  void set_filter(const std::string& text) { filter_ = text; }

  void table_scrolled(const webui::WScrollEvent& event);
  void Handle_ColumnHeaderClicked(int column, const webui::WMouseEvent& mouse);
  void Handle_ColumnResized(int column, const webui::WLength& width);

  // The selected rows' records, in row order.
  std::vector<varn_JobBatches_Record> SelectedRecords() const;
  webui::WTableView* view() const { return view_; }
  varn_JobBatches_Model& model() { return *model_; }

 private:
  void PrepareColumns();
  BatchGridFilter CurrentFilter(qmk_app& app) const;
  void SelectOpenBatch(int first, int last);
  void PopulateDiskBatches();
  void AddDiskBatchesOfJob(qmk_app& app, const std::string& job_key, std::vector<varn_JobBatches_Record>& records);

  std::shared_ptr<varn_JobBatches_Model> model_;
  webui::WTableView* view_ = nullptr;
  std::string filter_;
  BatchGridSort sort_;
};
