#pragma once
// The job's output page ("Opciones de exportación."): whether batches with errors may be
// exported and the task lists the export runs at its start and its end, kept on the job and
// saved at each click; then, for a batch picked from the job's newest batches, the tree of
// the job's converters and output modules with a toolbar to link a component below a
// converter, remove one (with everything below it), configure one and run a test export
// whose report is shown.

#include <functional>
#include <memory>
#include <string>

class C_Varnex_Batch;
class C_Varnex_Job;
class CPanelBM;
class varn_outputcfg_tree;
namespace webui {
class WCheckBox;
class WComboBox;
class WContainerWidget;
class WPushButton;
class WStandardItem;
class WText;
class WToolBar;
class WTreeView;
class WVBoxLayout;
}  // namespace webui

class qmk_jobcfg_output {
 public:
  // The test export asks first above this many documents.
  static constexpr int kExportQuestionAbove = 20;
  // How many of the job's newest batches the picker offers.
  static constexpr int kBatchesOffered = 20;

  explicit qmk_jobcfg_output(C_Varnex_Job* job);
  ~qmk_jobcfg_output();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();

  void handle_batch_selected();
  void handle_module_cfg();
  void handle_module_delete();
  void handle_module_link();
  void handle_module_exporttest();
  void UpdateOnExportFinishOptions();

 private:
  void AddExportOptions(webui::WContainerWidget* page);
  webui::WCheckBox* AddTaskBox(webui::WContainerWidget* page, const std::string& caption, const char* object_name,
                               const std::string& log_key, bool ticked, bool block);
  void AddScriptButton(webui::WContainerWidget* page, const char* object_name);
  void AddBatchPicker(webui::WContainerWidget* page);
  void AddToolbar(webui::WContainerWidget* page);
  CPanelBM* SelectedNode() const;
  void DeleteChilds(webui::WStandardItem* item);
  void Reload();
  // The message naming the module when a component call failed; false then.
  bool Guarded(const std::string& module, const std::function<void()>& call);

  C_Varnex_Job* job;
  std::unique_ptr<C_Varnex_Batch> batch;
  webui::WCheckBox* error_box = nullptr;
  webui::WCheckBox* begin_script_box = nullptr;
  webui::WCheckBox* finish_script_box = nullptr;
  webui::WCheckBox* empty_batch_box = nullptr;
  webui::WCheckBox* mark_exported_box = nullptr;
  webui::WCheckBox* delete_exported_box = nullptr;
  webui::WCheckBox* delete_batch_box = nullptr;
  webui::WComboBox* batch_combo = nullptr;
  webui::WText* modules_title = nullptr;
  std::unique_ptr<varn_outputcfg_tree> tree;
  webui::WTreeView* tree_view = nullptr;
  webui::WToolBar* toolbar = nullptr;
};
