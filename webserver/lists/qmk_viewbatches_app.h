#pragma once
// The batch list ("/Batches"): a toolbar of batch actions by the user's rights over the
// batch grid, with a search box that narrows the grid half a second after typing stops.
// Every action handler checks the right it needs again, not only which buttons exist.

#include <webserver/session/qmk_screen.h>

#include <webui/JSignal.h>
#include <webui/WObject.h>

#include <memory>
#include <string>
#include <vector>

namespace webui {
class WComboBox;
class WCheckBox;
class WDialog;
class WLineEdit;
class WMenuItem;
class WPushButton;
class WSplitButton;
class WTableView;
class WToolBar;
class WVBoxLayout;
}  // namespace webui

class varn_JobBatches_Table;
struct varn_JobBatches_Record;
struct qmk_batch_status_choice;

class qmk_viewbatches_app : public qmk_screen, public webui::WObject {
 public:
  qmk_viewbatches_app();
  ~qmk_viewbatches_app() override;

  // Builds the screen into the dispatcher's layout; 1.
  int CreateAppView(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }
  void RefreshBatchLists() override;

  void UpdateButtonsState();
  void Handle_Batches_SelectionChanged() { UpdateButtonsState(); }
  void Handle_SearchBoxChanged(const std::string& text);
  void Handle_Batches_Refresh();
  void Handle_Batches_Sync();
  void Handle_Batches_DblClick() { Handle_Batches_Open(); }

  // The actions.
  void Handle_Batches_Open();
  void Handle_View_Status();
  void Handle_View_Log();
  void Handle_Set_Status();
  void Handle_Request_Batches();
  void Handle_Delete_Batches();
  void Handle_Batches_Sync_Data();
  void Handle_Set_Entity();

 private:
  std::unique_ptr<webui::WToolBar> ToolBar();
  void AddMaintenanceMenu(webui::WToolBar& bar);
  webui::WPushButton* AddButton(webui::WToolBar& bar, const char* name, const char* text, const char* icon,
                                const char* tooltip, void (qmk_viewbatches_app::*slot)());
  bool IsAdministrator() const;
  bool MayDelete() const;
  bool MayChangeEntity() const;
  void Refill();
  void Apply_Set_Status(const std::vector<varn_JobBatches_Record>& records, const qmk_batch_status_choice& choice);
  void Apply_Set_Entity(const std::vector<varn_JobBatches_Record>& records, const std::string& choice);
  // 1 changed, 0 refused by the job, -1 not loaded.
  int SetEntityOfBatch(const varn_JobBatches_Record& record, const std::string& entity, const std::string& choice);
  void DeleteBatch(const varn_JobBatches_Record& record);

  std::unique_ptr<varn_JobBatches_Table> grid_;
  webui::WTableView* table_ = nullptr;
  webui::WLineEdit* search_box_ = nullptr;
  std::unique_ptr<webui::JSignal<std::string>> search_signal_;
  webui::WPushButton* refresh_button_ = nullptr;
  webui::WPushButton* open_button_ = nullptr;
  webui::WPushButton* request_button_ = nullptr;
  webui::WPushButton* delete_button_ = nullptr;
  webui::WPushButton* status_button_ = nullptr;
  webui::WPushButton* log_button_ = nullptr;
  webui::WPushButton* set_status_button_ = nullptr;
  webui::WPushButton* entity_button_ = nullptr;
  webui::WSplitButton* maintenance_button_ = nullptr;
  webui::WMenuItem* sync_disk_item_ = nullptr;
  webui::WMenuItem* sync_data_item_ = nullptr;
  int delete_cancelled_ = 0;
};
