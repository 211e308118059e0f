#pragma once
// The job's data entry options page ("Opciones entrada de datos."): automatic indexing and
// what it leaves out, what operators may do in the index view, how the index view opens a
// batch, and what the operator's simplified view shows. Every option is a job parameter "1"
// or "0", stored at once and logged; the job object is neither marked edited nor saved.

#include <memory>
#include <string>

class C_Varnex_Job;
namespace webui {
class WCheckBox;
class WContainerWidget;
class WVBoxLayout;
}  // namespace webui

class qmk_jobcfg_manindex {
 public:
  // A box of the page: its section (heading of the first box of a section), caption, job
  // parameter and default (Spanish texts, looked up).
  struct Option {
    const char* section;
    const char* caption;
    const char* key;
    const char* default_value;
    bool indented;
  };
  static constexpr int kOptions = 14;
  static const Option kOptionList[kOptions];
  // The section shown as a page heading (h4) rather than a bold line.
  static constexpr const char* kOperatorSection = "Opciones entrada de datos (vista operador).";

  explicit qmk_jobcfg_manindex(C_Varnex_Job* job);
  ~qmk_jobcfg_manindex();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();

  void handle_input_AutoValidation();
  void handle_input_AutoValidation_ExcludeUserHotfolderBatches();
  void handle_input_AutoValidation_ExcludeNotConfiguredTypes();
  void handle_cballowsvalidatedocumentwitherrors();
  void handle_input_allows_delete();
  void handle_input_allows_move();

 private:
  webui::WCheckBox* AddOption(webui::WContainerWidget* page, const Option& option);
  // Stores the box's state under its key, with its "JobSettingsChanged" entry.
  void Store(const webui::WCheckBox* box, const char* key);

  C_Varnex_Job* job;
  webui::WCheckBox* autoindex_box = nullptr;
  webui::WCheckBox* exclude_hotfolder_box = nullptr;
  webui::WCheckBox* exclude_not_configured_box = nullptr;
  webui::WCheckBox* allows_delete_box = nullptr;
  webui::WCheckBox* allows_move_box = nullptr;
  webui::WCheckBox* viewalldocs_box = nullptr;
  webui::WCheckBox* gridonopen_box = nullptr;
  webui::WCheckBox* gobackonlinks_box = nullptr;
  webui::WCheckBox* allows_validate_error_box = nullptr;
};
