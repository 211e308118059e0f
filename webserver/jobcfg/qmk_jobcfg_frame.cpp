#include "qmk_jobcfg_frame.h"

#include <webserver/session/qmk_app.h>

#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/users/qmv_user.h>

#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPanel.h>
#include <webui/WText.h>

namespace {

constexpr int kOptionGroupSlideMs = 100;

// Stores the value for the session running the change.
void StoreForSession(const C_Varnex_Job* job, const std::string& key, const std::string& value) {
  qmk_app* app = qmk_app::instance();
  if (!app || !job || !app->has_user()) return;
  qmk_jobcfg_store_param(app->client(), app->user().id(), job->Id, key, value);
}

}  // namespace

std::unique_ptr<webui::WText> qmk_jobcfg_heading(const std::string& icon, const std::string& title) {
  return std::make_unique<webui::WText>("<h4><img src='qmv/icons_o/24x24/" + icon + "'/>" + title + "</h4>",
                                        webui::TextFormat::XHTML);
}

std::unique_ptr<webui::WPanel> qmk_jobcfg_option_group(const std::string& title) {
  auto group = std::make_unique<webui::WPanel>();
  group->setTitle(title);
  group->setCollapsible(true);
  group->setAnimation(
      webui::WAnimation(webui::AnimationEffect::SlideInFromTop, webui::TimingFunction::EaseOut, kOptionGroupSlideMs));
  group->setCollapsed(true);
  group->setCentralWidget(std::make_unique<webui::WContainerWidget>());
  return group;
}

webui::WContainerWidget* qmk_jobcfg_option_group_body(webui::WPanel* group) {
  return static_cast<webui::WContainerWidget*>(group->centralWidget());
}

void qmk_jobcfg_store_param(varn_client& client, const std::string& user_id, const std::string& job_id,
                            const std::string& key, const std::string& value) {
  qmk_job::set_param(client, job_id, key, value);
  qmv_user::log_user_activity(client, user_id, "JobSettingsChanged", key + " set to " + value, 1, job_id, "job", 0);
}

void qmk_jobcfg_save_switch(webui::WCheckBox* box, C_Varnex_Job* job, const std::string& key) {
  box->changed().connect([box, job, key] { StoreForSession(job, key, box->isChecked() ? "1" : "0"); });
}

void qmk_jobcfg_save_text(webui::WLineEdit* edit, C_Varnex_Job* job, const std::string& key) {
  edit->changed().connect([edit, job, key] { StoreForSession(job, key, edit->text()); });
}

void qmk_jobcfg_save_list(webui::WComboBox* list, C_Varnex_Job* job, const std::string& key,
                          std::vector<std::string> values) {
  list->changed().connect([list, job, key, values = std::move(values)] {
    const int index = list->currentIndex();
    if (index < 0) return;
    StoreForSession(job, key, index < static_cast<int>(values.size()) ? values[index] : list->currentText());
  });
}
