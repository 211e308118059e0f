#pragma once
// The job page of the job's master keys: the keys with the number of document types linked
// to each, filtered by that number and searched at every key release; ticked keys deleted;
// for the key whose link was clicked, its types (unlink, view, rename, activity) and the
// Zaredor-Udus set for it (switch one off). The links are read from the job object.

#include <map>
#include <memory>
#include <string>

class C_Varnex_Job;
namespace webui {
class WComboBox;
class WContainerWidget;
class WLineEdit;
class WTable;
class WText;
class WToolBar;
class WVBoxLayout;
}  // namespace webui

class qmk_jobcfg_masterkeys {
 public:
  explicit qmk_jobcfg_masterkeys(C_Varnex_Job* job);
  ~qmk_jobcfg_masterkeys();

  std::unique_ptr<webui::WVBoxLayout> CreateLayoutView();
  void PopulateMasterKeys(webui::WTable* keys);
  void PopulateMasterKeyDocTypes(const std::string& key);
  void PopulateMasterKeyITagsTrack(const std::string& key);
  void Handle_SearchBoxEdited();

 private:
  void AddToolbar(webui::WContainerWidget& header);
  void HandleFilterChanged();
  void Refresh();
  void DeleteTicked();
  void AddTypeRow(int row, const std::string& key, const std::string& type_id, int uses);
  // By value: the rebuild of the type table drops the row whose button holds them.
  void Unlink(std::string key, std::string type_id);
  void ViewType(const std::string& key, const std::string& type_id, const std::string& name);
  void ViewTypeLog(const std::string& type_id, const std::string& name);
  void RenameType(const std::string& type_id, webui::WText* name_text);
  void SwitchOff(const std::string& key, const std::string& pattern_guid);
  void StampKey(const std::string& key);

  C_Varnex_Job* job;
  webui::WTable* key_table = nullptr;
  webui::WTable* type_table = nullptr;
  webui::WTable* itag_table = nullptr;
  webui::WText* type_heading = nullptr;
  webui::WText* itag_heading = nullptr;
  webui::WLineEdit* search_box = nullptr;
  webui::WComboBox* filter_box = nullptr;
  int filter_mode = -1;
  std::string search_text;
  std::map<int, std::string> row_keys;
};
