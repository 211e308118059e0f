#pragma once
// The job's general settings page ("Configuración"): its name and id (read only), its
// description (a member of the job, saved at once) and the job administrator's mail (the
// job's override of "job_admin_email", saved at once and logged). Before a job is chosen the
// page shows the four fields empty and stores nothing.

#include <memory>
#include <string>

class C_Varnex_Job;
namespace webui {
class WContainerWidget;
class WLineEdit;
class WVBoxLayout;
}  // namespace webui

class qmk_jobcfg_settings {
 public:
  explicit qmk_jobcfg_settings(C_Varnex_Job* job);
  ~qmk_jobcfg_settings();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();

  static constexpr const char* kAdminMailKey = "job_admin_email";

 private:
  webui::WLineEdit* AddField(webui::WContainerWidget* page, const std::string& label, const std::string& name,
                             const std::string& value);
  void StoreDescription(const webui::WLineEdit* edit);
  // `previous` is the mail shown when the page was built, which every entry of this page names.
  void StoreAdminMail(const webui::WLineEdit* edit, const std::string& previous);

  C_Varnex_Job* job;
};
