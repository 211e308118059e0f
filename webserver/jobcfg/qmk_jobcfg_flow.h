#pragma once
// The job's flow page ("Flujo trabajo"): the stages its batches pass through, the processing
// delay and the deletion of old batches. Every change is a job parameter stored at once and
// logged; only the delay minutes also save the job object.

#include <functional>
#include <memory>
#include <string>

class C_Varnex_Job;
namespace webui {
class WCheckBox;
class WComboBox;
class WContainerWidget;
class WLineEdit;
class WVBoxLayout;
}  // namespace webui

class qmk_jobcfg_flow {
 public:
  explicit qmk_jobcfg_flow(C_Varnex_Job* job);

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();

  void handle_input_preclass();
  void handle_input_processing_delay();
  void handle_input_postclass();
  void handle_input_templatecfg();
  void handle_input_index();
  void handle_input_approval();

 private:
  struct Section {
    const char* icon;
    const char* title;
    const char* description;
  };

  void AddSection(webui::WContainerWidget* page, const Section& section);
  void AddDescription(webui::WContainerWidget* page, const Section& section);
  std::unique_ptr<webui::WCheckBox> MakeSwitch(const char* label, const std::string& key, const char* default_value);
  webui::WCheckBox* AddSwitch(webui::WContainerWidget* page, const char* label, const std::string& key,
                              const char* default_value, std::function<void()> on_click);
  void AddProcessing(webui::WContainerWidget* page);
  void AddDeletion(webui::WContainerWidget* page);
  // Stores the switch's state under the key, with its "JobSettingsChanged" entry.
  void StoreSwitch(const webui::WCheckBox* box, const std::string& key);
  void StoreMinutes(webui::WLineEdit* minutes);
  void StoreDays();
  void StoreState();

  C_Varnex_Job* job;
  webui::WCheckBox* preclass_switch = nullptr;
  webui::WCheckBox* processing_switch = nullptr;
  webui::WCheckBox* processing_delay_switch = nullptr;
  webui::WCheckBox* postclass_switch = nullptr;
  webui::WCheckBox* templatecfg_switch = nullptr;
  webui::WCheckBox* index_switch = nullptr;
  webui::WCheckBox* approval_switch = nullptr;
  webui::WCheckBox* deleteoldbatches_switch = nullptr;
  webui::WCheckBox* snapshot_switch = nullptr;
  webui::WLineEdit* days_field = nullptr;
  webui::WComboBox* state_list = nullptr;
};
