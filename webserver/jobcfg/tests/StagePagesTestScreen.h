#pragma once
// A test-only screen in the dashboard's slot of the stage pages' test server: the buttons
// "pre" and "post" build, through the job list's page table, the pre- or post-classification
// page of the job key given, in place of the page shown before (a second click builds the same
// page again).

#include <webserver/jobcfg/qmk_jobcfg_page_table.h>
#include <webserver/session/qmk_screen.h>

#include <memory>
#include <string>

namespace webui {
class WContainerWidget;
class WVBoxLayout;
}  // namespace webui

class StagePagesTestScreen : public qmk_screen {
 public:
  explicit StagePagesTestScreen(std::string job_key);
  ~StagePagesTestScreen() override;

  int BuildView(webui::WVBoxLayout* layout, int argument) override;

 private:
  void Show(int item);

  std::string job_key_;
  webui::WContainerWidget* area_ = nullptr;
  webui::WVBoxLayout* area_layout_ = nullptr;
  webui::WContainerWidget* shown_ = nullptr;
  std::unique_ptr<qmk_jobcfg_open_page> page_;
};
