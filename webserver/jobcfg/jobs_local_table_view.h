#pragma once
// The job folders of the jobs root that hold a job configuration and are not linked to this
// server yet (no qmv_jobs row for their id), one row per job by name.

#include <webui/WObject.h>
#include <webui/WStandardItemModel.h>

#include <memory>
#include <string>

namespace webui {
class WTreeView;
}

class jobs_local_table_view : public webui::WObject {
 public:
  jobs_local_table_view();
  ~jobs_local_table_view() override;

  // A single-selection view, 250 px wide, filled once.
  std::unique_ptr<webui::WTreeView> CreateView();
  webui::WTreeView* view() const { return view_; }
  int PopulateJobs();
  void AddItem(const std::string& job_key, const std::string& name, const std::string& description);

 private:
  std::shared_ptr<webui::WStandardItemModel> model_;
  webui::WTreeView* view_ = nullptr;
};
