/*
 * Builds a page of four labelled text fields for a job and stores edits of two of them.
 * CreateLayoutView fills the fields through AddField and connects the changed signals of the
 * description and mail fields to StoreDescription and StoreAdminMail. Those hand the change to the
 * shared save helpers, one for a member of the job and one for an override. The job may be null:
 * the fields then show empty text and both store methods return early.
 */
#include "qmk_jobcfg_settings.h"

#include "qmk_jobcfg_frame.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/C_Varnex_Job.h>
#include <core/log/CNFLogAv.h>

#include <webui/WContainerWidget.h>
#include <webui/WLabel.h>
#include <webui/WLineEdit.h>
#include <webui/WVBoxLayout.h>

namespace {

constexpr const char* kTraceModule = "varn_qmv.exe";
constexpr int kPageWidth = 500;

}  // namespace

qmk_jobcfg_settings::qmk_jobcfg_settings(C_Varnex_Job* job) : job(job) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_settings::qmk_jobcfg_settings");
}

qmk_jobcfg_settings::~qmk_jobcfg_settings() { CNFLogAv log(kTraceModule, "qmk_jobcfg_settings::~qmk_jobcfg_settings"); }

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_settings::CreateLayoutView() {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_settings::CreateLayoutView");
  qmk_app& app = *qmk_app::instance();
  auto page = std::make_unique<webui::WContainerWidget>();
  page->setObjectName("jobcfg_settings");
  page->setMargin(webui::WLength(0));
  webui::WContainerWidget* container = page.get();

  AddField(container, qmk_loc(app, "Name"), "job_name", job ? job->Name : "")->setReadOnly(true);
  AddField(container, qmk_loc(app, "Id"), "job_id", job ? job->Id : "")->setReadOnly(true);
  webui::WLineEdit* description =
      AddField(container, qmk_loc(app, "Descripción"), "job_description", job ? job->Description : "");
  // The override when the job has one (else empty): every entry of this page view names it.
  std::string mail;
  int flag = 0;
  // With a null job the call is skipped and mail keeps its initial empty text.
  if (job) job->overrides.get_param(kAdminMailKey, mail, flag, "");
  webui::WLineEdit* admin_mail =
      AddField(container, qmk_loc(app, "Correo del administrador del trabajo"), kAdminMailKey, mail);

  description->changed().connect([this, description] { StoreDescription(description); });
  // The lambda holds its own copy of mail, taken while the page is built, so it never follows
  // later edits. Changing A to B and then B to C passes A as the previous value both times.
  admin_mail->changed().connect([this, admin_mail, mail] { StoreAdminMail(admin_mail, mail); });
  return qmk_jobcfg_page_layout(std::move(page), kPageWidth);
}

webui::WLineEdit* qmk_jobcfg_settings::AddField(webui::WContainerWidget* page, const std::string& label,
                                                const std::string& name, const std::string& value) {
  page->addNew<webui::WLabel>(label, webui::TextFormat::Plain);
  auto* edit = page->addNew<webui::WLineEdit>(value);
  edit->setObjectName(name);
  edit->setInline(false);
  return edit;
}

void qmk_jobcfg_settings::StoreDescription(const webui::WLineEdit* edit) {
  if (!job) return;
  // The member must be set before the save, which is given only the job and not the new text.
  job->Description = edit->text();
  qmk_jobcfg_save_job(job);
}

void qmk_jobcfg_settings::StoreAdminMail(const webui::WLineEdit* edit, const std::string& previous) {
  if (!job) return;
  qmk_jobcfg_store_override(job, kAdminMailKey, edit->text(), previous);
}
