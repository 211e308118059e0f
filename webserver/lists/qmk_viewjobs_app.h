#pragma once
// The jobs screen ("/Jobs", administrators only): a toolbar to link a local job, unlink a job
// and re-check its document types; below, the job configuration tree and the page of the
// item chosen in it. The screen owns the loaded job, which the pages edit: it is loaded when
// an item of it is chosen, kept while items of the same job are chosen, and saved before
// another job is loaded and when the screen closes.

#include <webserver/jobcfg/qmk_jobcfg_page_table.h>
#include <webserver/jobcfg/varn_jobscfg_tree.h>
#include <webserver/session/qmk_screen.h>

#include <webui/WDialog.h>
#include <webui/WObject.h>

#include <memory>
#include <string>

class C_Varnex_Job;
namespace webui {
class WContainerWidget;
class WHBoxLayout;
class WTreeView;
}  // namespace webui

class qmk_viewjobs_app : public qmk_screen, public webui::WObject {
 public:
  qmk_viewjobs_app();
  ~qmk_viewjobs_app() override;

  // Builds the screen into the dispatcher's layout; 1 when built.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  void handle_selection_changed(const std::string& job_key, varn_jobscfg_tree::job_cfg_item item);
  // Removes and deletes the open page.
  void Clean();
  void handle_link_clicked();
  void handle_link_job(webui::DialogCode result);
  void handle_unlink_clicked();
  void handle_check_job();

 private:
  // Loads the job of the key unless it is the loaded one (saving that first); false, with the
  // error shown, when it does not load.
  bool LoadJob(const std::string& job_key);
  void OpenPage(const std::string& job_key, int item);
  void ReleaseJob();
  void UnlinkSelected();
  void SetTreeWidth();

  std::unique_ptr<varn_jobscfg_tree> tree_;
  std::unique_ptr<C_Varnex_Job> job_;
  webui::WContainerWidget* split_box_ = nullptr;  // tree and page area side by side
  webui::WHBoxLayout* split_ = nullptr;
  webui::WTreeView* tree_view_ = nullptr;
  webui::WContainerWidget* page_area_ = nullptr;  // holds the open page's layout
  std::unique_ptr<qmk_jobcfg_open_page> page_;
};
