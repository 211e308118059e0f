#pragma once
// The job's fields page ("Campos"): the extended data template of the job, its index fields
// with their types, and its four detail capture tables with their aliases. The template and
// the aliases are job parameters stored at once; the capture tables are modules of the job
// object, which the job list saves.

#include <memory>
#include <string>
#include <vector>

class C_Varnex_Job;
namespace webui {
class WCheckBox;
class WComboBox;
class WContainerWidget;
class WVBoxLayout;
}  // namespace webui

class qmk_jobcfg_fields {
 public:
  explicit qmk_jobcfg_fields(C_Varnex_Job* job);

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();

  void handle_template_select();
  void handle_cbGrid1() { SwitchGrid(1); }
  void handle_cbGrid2() { SwitchGrid(2); }
  void handle_cbGrid3() { SwitchGrid(3); }
  void handle_cbGrid4() { SwitchGrid(4); }

  static constexpr int kCaptureTables = 4;

 private:
  void AddTemplateList(webui::WContainerWidget* page);
  void FillTemplates(const std::string& stored);
  void AddFieldsTable(webui::WContainerWidget* page);
  void AddCaptureTables(webui::WContainerWidget* page);
  void SwitchGrid(int table);

  C_Varnex_Job* job;
  webui::WCheckBox* grid_switches[kCaptureTables] = {};
  webui::WComboBox* template_list = nullptr;
  // The identifier of each entry of the template list after the empty first one, by position,
  // so that two templates of one name each keep their own.
  std::vector<std::string> template_ids;
};
