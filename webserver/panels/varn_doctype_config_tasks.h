#pragma once
// "Tareas pendientes" of template configuration: the fixed links (history, searches, all
// documents), the batch's master-key problems and the job's document types that need work and
// that documents of this batch use; a click marks the entry and emits its key.

#include <webserver/verify/qmk_side_panel.h>

#include <map>
#include <string>
#include <vector>

class qmk_app;
class varn_fs;

namespace webui {
class WPushButton;
class WText;
}  // namespace webui

class varn_doctype_config_tasks : public qmk_side_panel {
 public:
  // At most this many entries are listed before "Más de 100 elementos..." closes the list.
  static constexpr int kMaxEntries = 100;
  static constexpr int kNameLength = 80;

  explicit varn_doctype_config_tasks(C_Varnex_Batch* batch = nullptr);
  ~varn_doctype_config_tasks() override;

  std::unique_ptr<webui::WContainerWidget> create_view() override;
  int PopulateItem() override {
    Populate();
    return 1;
  }
  void Populate();

  // A type row's icon and tool-tip label: held ("lock_open", "Check in tipo:"), to review
  // ("signal_flag", "Revisar tipo:") or to configure ("pencil", "Configurar tipo:").
  static std::pair<std::string, std::string> TypeMark(const std::string& editstatus, const std::string& status);
  // The status of a row, the legacy "0" and "1" read as "toconfigure" and "configured".
  static std::string RowStatus(const std::string& status);
  // The name as the entry shows it: cut to 80 characters and "...".
  static std::string ShownName(const std::string& name);
  // The documents of the tree whose "shared_type_id" names the type (one walk of the tree).
  static int DocumentsOfType(const varn_fs& fs, const std::string& type_id);

  webui::WPushButton* btnRefresh = nullptr;
  webui::WContainerWidget* taskList = nullptr;
  std::vector<webui::WText*> taskItems;
  std::map<webui::WText*, std::string> taskKeys;

 private:
  // An entry (markup: a fixed image tag and escaped text) at the next position.
  webui::WText* AddEntry(const std::string& html, const std::string& tip, const std::string& key, int width);
  void AddMasterKeyEntries();
  // Reads the types that need work; false once the list is full.
  void AddTypeEntries();
  void Select(webui::WText* entry);

  qmk_app& app_;
  int position_ = 0;
};
