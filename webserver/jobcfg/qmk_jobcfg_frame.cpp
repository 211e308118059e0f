/*
 * Provides the shared pieces of the job configuration pages: small widget builders, readers of
 * stored parameters and the functions that store a change and log it. Storing takes two paths:
 * parameters go to qmk_job::set_param under the job's id, while members and overrides are set on
 * the job object and saved with it by qmk_jobcfg_save_job. On both, the activity entry follows a
 * successful store, and a store that fails is shown to the user. The save_switch, save_text and
 * save_list functions tie a widget to the parameter path and capture plain pointers, so the job
 * must outlive the widget.
 */
#include "qmk_jobcfg_frame.h"

#include <webserver/session/qmk_app.h>
#include <webserver/session/qmk_loc.h>

#include <core/job/C_Varnex_Job.h>
#include <core/job/qmk_job.h>
#include <core/log/CNFLogAv.h>
#include <core/users/qmv_user.h>

#include <webui/WCheckBox.h>
#include <webui/WComboBox.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WMessageBox.h>
#include <webui/WPanel.h>
#include <webui/WScrollArea.h>
#include <webui/WText.h>
#include <webui/WVBoxLayout.h>

#include <common/HtmlEscape.h>

#include <cctype>
#include <charconv>

namespace {

constexpr int kOptionGroupSlideMs = 100;
constexpr const char* kTraceModule = "varn_qmv.exe";

}  // namespace

// The text is rendered as XHTML, so both parts are escaped; a title such as "A<B" would otherwise
// be read as markup.
std::unique_ptr<webui::WText> qmk_jobcfg_heading(const std::string& icon, const std::string& title) {
  return std::make_unique<webui::WText>("<h4><img src='" + HtmlEscaped(icon) + "'/>" + HtmlEscaped(title) + "</h4>",
                                        webui::TextFormat::XHTML);
}

std::unique_ptr<webui::WText> qmk_jobcfg_bold_line(const std::string& text) {
  auto line = std::make_unique<webui::WText>("<strong>" + HtmlEscaped(text) + "</strong>", webui::TextFormat::XHTML);
  line->setInline(false);
  return line;
}

// Tells whether the text starts with the integer 1, after optional white space and a plus sign.
// "1", " +1" and "01" are on; "", "10", "-1" and "true" are off.
bool qmk_jobcfg_is_on(const std::string& stored) {
  size_t at = 0;
  while (at < stored.size() && std::isspace(static_cast<unsigned char>(stored[at]))) ++at;
  long long value = 0;
  const char* begin = stored.data() + at;
  const char* end = stored.data() + stored.size();
  // std::from_chars accepts neither leading white space nor a plus sign, so both are skipped by
  // hand.
  if (begin < end && *begin == '+') ++begin;
  auto [rest, error] = std::from_chars(begin, end, value);
  // Text without digits and a number too large for long long both set error, and so count as off.
  // Characters after the number are ignored.
  return error == std::errc() && value == 1;
}

// Without a session or a job the default comes back unchanged, so pages can be built for a null
// job.
std::string qmk_jobcfg_param(const C_Varnex_Job* job, const std::string& key, const std::string& default_value) {
  qmk_app* app = qmk_app::instance();
  std::string value = default_value;
  if (app && job) qmk_job::get_param(app->client(), job->Id, key, value, default_value);
  return value;
}

std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_page_layout(std::unique_ptr<webui::WContainerWidget> page, int width) {
  auto layout = std::make_unique<webui::WVBoxLayout>();
  auto scroll = std::make_unique<webui::WScrollArea>();
  scroll->setScrollBarPolicy(webui::ScrollBarPolicy::AlwaysOn);
  scroll->setWidget(std::move(page));
  // A width of 0 or less leaves the scroll area without a fixed width.
  if (width > 0) scroll->setWidth(webui::WLength(width));
  // The only item takes the page area, as a Wt layout gives its one item, and scrolls.
  layout->addWidget(std::move(scroll), 1);
  return layout;
}

// The title is passed on as it is, and qmk_jobcfg_folder_group hands in markup, so a caller with
// plain text has to escape it first.
std::unique_ptr<webui::WPanel> qmk_jobcfg_option_group(const std::string& title) {
  auto group = std::make_unique<webui::WPanel>();
  group->setTitle(title);
  group->setCollapsible(true);
  group->setAnimation(
      webui::WAnimation(webui::AnimationEffect::SlideInFromTop, webui::TimingFunction::EaseOut, kOptionGroupSlideMs));
  group->setCollapsed(true);
  // qmk_jobcfg_option_group_body relies on the central widget being a WContainerWidget; changing
  // the type here breaks its cast.
  group->setCentralWidget(std::make_unique<webui::WContainerWidget>());
  return group;
}

// Only for groups made by qmk_jobcfg_option_group: the static_cast checks nothing. The group keeps
// ownership of the returned container.
webui::WContainerWidget* qmk_jobcfg_option_group_body(webui::WPanel* group) {
  return static_cast<webui::WContainerWidget*>(group->centralWidget());
}

std::unique_ptr<webui::WPanel> qmk_jobcfg_folder_group(const std::string& title) {
  return qmk_jobcfg_option_group("<img src='qmv/icons_o/24x24/folder.png'/><strong>" + HtmlEscaped(title) +
                                 "</strong>");
}

std::string qmk_jobcfg_setting_text(const std::string& key, const std::string& value) {
  return key + " set to " + value;
}

std::string qmk_jobcfg_override_text(const std::string& key, const std::string& value, const std::string& previous) {
  // The parentheses keep empty values visible: going from nothing to 5 reads "set to (5), previous
  // value ()".
  return "item " + key + " set to (" + value + "), previous value (" + previous + ")";
}

// A save refused because another session stored the same value of the job meanwhile.
constexpr const char* kRefusedText =
    "Otro usuario ha guardado este valor del trabajo mientras tanto: el cambio no se ha guardado. Vuelva a abrir "
    "el trabajo para ver el valor guardado.";

// The log line is written even without a session; the message box needs one.
void qmk_jobcfg_report_not_stored(const std::string& what) {
  CNFLogAv log(kTraceModule, "qmk_jobcfg_report_not_stored");
  log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "The change of '" + what + "' was not stored");
  qmk_app* app = qmk_app::instance();
  if (!app) return;
  webui::WMessageBox::show(qmk_loc(*app, "Atención"), qmk_loc(*app, "No se ha podido guardar el cambio."),
                           webui::StandardButton::Ok);
}

bool qmk_jobcfg_store_param(varn_client& client, const std::string& user_id, const std::string& job_id,
                            const std::string& key, const std::string& value) {
  // The entry is written only after the value is stored, so the activity log does not show a
  // change that failed.
  if (!qmk_job::set_param(client, job_id, key, value)) {
    qmk_jobcfg_report_not_stored(key);
    return false;
  }
  qmv_user::log_user_activity(client, user_id, "JobSettingsChanged", qmk_jobcfg_setting_text(key, value), 1, job_id,
                              "job", 0);
  return true;
}

bool qmk_jobcfg_store_for_session(const C_Varnex_Job* job, const std::string& key, const std::string& value) {
  qmk_app* app = qmk_app::instance();
  // Returns false without a message when there is no session, job or user; a failed write is
  // reported by qmk_jobcfg_store_param.
  if (!app || !job || !app->has_user()) return false;
  return qmk_jobcfg_store_param(app->client(), app->user().id(), job->Id, key, value);
}

// Writes just the entry. The caller has to have made the change before, and a missing session, job
// or user skips the entry silently.
void qmk_jobcfg_log_change(const C_Varnex_Job* job, const std::string& text) {
  qmk_app* app = qmk_app::instance();
  if (!app || !job || !app->has_user()) return;
  qmv_user::log_user_activity(app->client(), app->user().id(), "JobSettingsChanged", text, 1, job->Id, "job", 0);
}

void qmk_jobcfg_report_refused() {
  qmk_app* app = qmk_app::instance();
  if (!app) return;
  webui::WMessageBox::show(qmk_loc(*app, "Atención"), qmk_loc(*app, kRefusedText), webui::StandardButton::Ok);
}

// Saves the whole job object and reports a failure itself, so callers just stop on false.
bool qmk_jobcfg_save_job(C_Varnex_Job* job) {
  if (!job) return false;
  job->SetEdited(1);
  if (job->Save(0)) return true;
  // Conflicts mean that another session stored the same value first, which gets its own message;
  // any other failure gets the general one.
  if (!job->SaveConflicts().empty())
    qmk_jobcfg_report_refused();
  else
    qmk_jobcfg_report_not_stored(job->Name);
  return false;
}

// The caller sets the member on the job beforehand; key and value serve only for the text of the
// entry.
bool qmk_jobcfg_store_member(C_Varnex_Job* job, const std::string& key, const std::string& value) {
  if (!qmk_jobcfg_save_job(job)) return false;
  qmk_jobcfg_log_change(job, qmk_jobcfg_setting_text(key, value));
  return true;
}

bool qmk_jobcfg_store_override(C_Varnex_Job* job, const std::string& key, const std::string& value,
                               const std::string& previous) {
  if (!job) return false;
  // Replaces the override in the job object, so the caller has to read previous before this call.
  job->overrides.set_param(key, value);
  if (!qmk_jobcfg_save_job(job)) return false;
  qmk_app* app = qmk_app::instance();
  // Without a user the override is still saved and true returned; just the entry is left out.
  if (app && app->has_user())
    qmv_user::log_user_activity(app->client(), app->user().id(), "SystemVariableOverrided",
                                qmk_jobcfg_override_text(key, value, previous), 1, job->GetGuid(), "job", 0);
  return true;
}

void qmk_jobcfg_save_switch(webui::WCheckBox* box, C_Varnex_Job* job, const std::string& key) {
  box->changed().connect([box, job, key] { qmk_jobcfg_store_for_session(job, key, box->isChecked() ? "1" : "0"); });
}

void qmk_jobcfg_save_text(webui::WLineEdit* edit, C_Varnex_Job* job, const std::string& key) {
  edit->changed().connect([edit, job, key] { qmk_jobcfg_store_for_session(job, key, edit->text()); });
}

// Stores values[index] for the chosen entry, or the shown text where values is too short. With
// values {"0", "1"} the second entry stores "1" and a third its own text; an empty vector stores
// the text throughout.
void qmk_jobcfg_save_list(webui::WComboBox* list, C_Varnex_Job* job, const std::string& key,
                          std::vector<std::string> values) {
  list->changed().connect([list, job, key, values = std::move(values)] {
    const int index = list->currentIndex();
    if (index < 0) return;
    qmk_jobcfg_store_for_session(job, key,
                                 index < static_cast<int>(values.size()) ? values[index] : list->currentText());
  });
}
