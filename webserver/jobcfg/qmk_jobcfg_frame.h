#pragma once
// What every job page shares: the page heading, the collapsible option group, and the
// savers that store a job parameter at once and log it as "JobSettingsChanged".

#include <memory>
#include <string>
#include <vector>

class C_Varnex_Job;
class varn_client;
namespace webui {
class WCheckBox;
class WComboBox;
class WContainerWidget;
class WLineEdit;
class WPanel;
class WText;
class WVBoxLayout;
}  // namespace webui

// "<h4><img src='ICON'/>" + title + "</h4>" as rich text; `icon` is the icon's path
// ("qmv/icons_o/24x24/form.png") and the title is escaped.
std::unique_ptr<webui::WText> qmk_jobcfg_heading(const std::string& icon, const std::string& title);

// "<strong>" + text + "</strong>" as a block of rich text; the text is escaped.
std::unique_ptr<webui::WText> qmk_jobcfg_bold_line(const std::string& text);

// A switch is on when the integer at the start of its stored text is 1 ("1", "1 " and "01"
// are on; "true", "2", "" and "x" are off).
bool qmk_jobcfg_is_on(const std::string& stored);

// The job parameter's stored text, or `default_value` when it has none.
std::string qmk_jobcfg_param(const C_Varnex_Job* job, const std::string& key, const std::string& default_value);

// A page's layout: the page in a scroll area of the width (pixels; 0: the page area's) with
// both scroll bars shown, the layout's one item, which takes the page area.
std::unique_ptr<webui::WVBoxLayout> qmk_jobcfg_page_layout(std::unique_ptr<webui::WContainerWidget> page, int width);

// A collapsible panel with the title, collapsed, that slides open from the top (100 ms,
// ease-out); its contents go into the returned panel's central container.
std::unique_ptr<webui::WPanel> qmk_jobcfg_option_group(const std::string& title);
webui::WContainerWidget* qmk_jobcfg_option_group_body(webui::WPanel* group);
// An option group titled "<img src='qmv/icons_o/24x24/folder.png'/><strong>" + the escaped
// title + "</strong>".
std::unique_ptr<webui::WPanel> qmk_jobcfg_folder_group(const std::string& title);

// The descriptions of the activity entries: "JobSettingsChanged" ("<key> set to <value>") and
// "SystemVariableOverrided" ("item <key> set to (<value>), previous value (<previous>)").
std::string qmk_jobcfg_setting_text(const std::string& key, const std::string& value);
std::string qmk_jobcfg_override_text(const std::string& key, const std::string& value, const std::string& previous);

// Tells that a change of `what` was not stored: a trace line at level 3 and the notice
// "Atención" (when a session runs).
void qmk_jobcfg_report_not_stored(const std::string& what);

// Stores the job parameter and writes "JobSettingsChanged" ("<key> set to <value>", code 1,
// the job as object, type "job", 0 seconds) for the user. A store that fails is reported and
// writes no entry; false then.
bool qmk_jobcfg_store_param(varn_client& client, const std::string& user_id, const std::string& job_id,
                            const std::string& key, const std::string& value);

// Stores the parameter for the signed-in user of the running session (nothing without a job
// or a user).
bool qmk_jobcfg_store_for_session(const C_Varnex_Job* job, const std::string& key, const std::string& value);

// Tells that a save of the job was refused because another session stored one of its changed
// values meanwhile (the notice "Atención", when a session runs).
void qmk_jobcfg_report_refused();

// Marks the job edited and saves it; a save that fails or is refused is reported (false then).
bool qmk_jobcfg_save_job(C_Varnex_Job* job);

// After a member of the job was set: saves the job and, once saved, writes "JobSettingsChanged"
// ("<key> set to <value>") for the signed-in user (nothing without a job).
bool qmk_jobcfg_store_member(C_Varnex_Job* job, const std::string& key, const std::string& value);

// Sets the job's override of the global parameter, saves the job and, once saved, writes
// "SystemVariableOverrided" naming `previous` for the signed-in user, the job's GetGuid as
// object (nothing without a job).
bool qmk_jobcfg_store_override(C_Varnex_Job* job, const std::string& key, const std::string& value,
                               const std::string& previous);

// Writes "JobSettingsChanged" with the text for the job, for the signed-in user of the running
// session (nothing without a job or a user).
void qmk_jobcfg_log_change(const C_Varnex_Job* job, const std::string& text);

// Savers: each change of the control stores the parameter of the signed-in user's session
// for the job (nothing without a job). A switch stores "1" or "0"; a text its text; a list
// the value of the chosen entry (`values`, by position; the entry's text when none).
void qmk_jobcfg_save_switch(webui::WCheckBox* box, C_Varnex_Job* job, const std::string& key);
void qmk_jobcfg_save_text(webui::WLineEdit* edit, C_Varnex_Job* job, const std::string& key);
void qmk_jobcfg_save_list(webui::WComboBox* list, C_Varnex_Job* job, const std::string& key,
                          std::vector<std::string> values = {});
