#pragma once
// The job's statistics page: one read-only table that shows, as the toolbar chooses, the
// job's documents by state, by batch and state, or the job's activity log (newest first),
// which the page opens on. It changes nothing and logs nothing.

#include <memory>
#include <string>

class varn_UsrActivity_Table;
namespace webui {
class WVBoxLayout;
}

class qmk_jobcfg_stats {
 public:
  explicit qmk_jobcfg_stats(const std::string& job_id);
  ~qmk_jobcfg_stats();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();

 private:
  void ShowActivity();

  std::string job_id;
  std::unique_ptr<varn_UsrActivity_Table> table;
};
