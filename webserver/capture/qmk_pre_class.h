#pragma once
// The batch creation screen ("/create_batch", mode 0) and the pre- and post-classification
// screens ("/preclass_batch" 1, "/posclass_batch" 2): the batch's pages as thumbnails and on
// the canvas, upload into the batch, the entity choice, and the hand-over to the next stage
// (finish) or, for a new batch, its cancellation.

#include "varn_upload_utils.h"

#include <core/util/C_PreciseTimer.h>
#include <webserver/session/qmk_screen.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class C_Varnex_Job;
class qmk_app;
class qmk_imagew_canvas;
class varn_batch_docs_thumb_big;
class WImageThumb;
class varn_item;
struct qmk_pre_class_watchdog;

namespace webui {
class WContainerWidget;
class WMouseEvent;
class WPopupMenu;
class WPushButton;
class WSplitButton;
class WText;
class WTimer;
class WToolBar;
class WVBoxLayout;
}  // namespace webui

class qmk_pre_class : public qmk_screen, public varn_upload_utils {
 public:
  qmk_pre_class();
  ~qmk_pre_class() override;

  // Builds the screen; zero when the session holds neither a batch creation request nor a
  // batch to open. A batch that cannot be opened gives the refusal view (nonzero).
  int CreateAppView(webui::WVBoxLayout* layout, int mode);
  int BuildView(webui::WVBoxLayout* layout, int mode) override { return CreateAppView(layout, mode); }
  int SaveBeforeClose() override;

  // A request is the job's second text or the typed batch name of the batch creation
  // context, or an open batch's configuration path.
  static bool HoldsBatchRequest(const std::string& job_text, const std::string& batch_name,
                                const std::string& batch_config_path);

  void Activation();
  void UpdateStatusText();
  void select_Entity(const std::string& id, const std::string& name);
  void Handle_Page_Selected(WImageThumb* thumb);
  void Handle_drop_down_menu_clicked(WImageThumb* thumb, const webui::WMouseEvent& event);
  void AddSelectionToolbar2(webui::WToolBar* toolbar);
  void handle_split_selection();
  void handle_delete_selection();
  void handle_ignore_selection();
  void handle_deleteignore_selection();
  void rotate_selection(double angle);
  void handle_rotate_selection_left();
  void handle_rotate_selection_right();
  void handle_rotate_selection_180();
  void handle_auto_deskew_selection();
  void handle_auto_crop_selection();
  void AddActionsToolbar2(webui::WToolBar* toolbar);
  void handle_viewer_view_size_changed(int width, int height);
  void handle_zoom_timer();
  void Handle_ImageView_Toggle();
  void Handle_Batches_Home();
  void Handle_NextStep();
  void Handle_Cancel();
  void upload_FilesUploadEnd() override;
  // The page-added signal's slot (each scanned page): a trace line.
  void OnFilePreviewRecived(const std::string& file);

 private:
  bool OpenNewBatch();
  bool OpenExistingBatch();
  void BuildRefusal(webui::WVBoxLayout* layout);
  void BuildEntityButton();
  void BuildMainToolbar();
  void BuildTitle(webui::WVBoxLayout* header);
  void BuildWorkArea(webui::WVBoxLayout* layout);
  void BuildStatusTexts(webui::WToolBar* toolbar);
  void ShowStatus(webui::WText* text, const std::string& icon, const std::string& pattern, int count, bool divider);
  webui::WPushButton* AddButton(webui::WToolBar* toolbar, const std::string& caption, const std::string& tooltip,
                                const std::string& icon, const std::string& name);
  void AddHomeButton();
  void LogBatchActivity(const std::string& activity, const std::string& description, int code,
                        const std::string& object_id, const std::string& object_type);
  // Saves and synchronises the batch; a failure is logged and shown, and false.
  bool SaveAndSync();
  void ChangeSelection(void (varn_batch_docs_thumb_big::*change)());
  bool Confirm(const std::string& text, const std::string& caption, int count);
  void RunOnPages(const std::vector<varn_item*>& pages, const std::string& start_text, const std::string& line,
                  bool cancellable, const std::function<void(varn_item*)>& work);
  void DeleteOnePage(varn_item* page);
  void RunOnPage(const std::string& text, const std::function<void()>& work);
  void JoinWithPrevious(varn_item* page);
  void MoveSelectionTo(varn_item* target, bool after);
  void SplitAtPage(varn_item* page);
  void DeleteDocumentPages(varn_item* page);
  void ChangeOneImage(varn_item* page, const std::string& text, const std::function<void()>& change);
  void AfterDeletion();
  void ChangeImages(const std::string& question, const std::string& caption, const std::string& start,
                    const std::string& line, const std::function<void(varn_item*)>& change);
  void ShowFailure(const std::string& text);
  std::string SaveFailureText(const std::string& reason) const;
  bool WriteBatchStatus(const std::string& status);
  // The core moves the saved batch on by its job's flow (check_batch_stage).
  bool AdvanceBatch(int after_processing);
  // Frees the strip and the batch (after a finish, a cancel or the idle release).
  void ReleaseBatch();
  // Writes the new states of the mode; false when a write failed (shown).
  bool WriteFinishStates();
  void LeaveToStart();
  // Saves, records the exit and frees the batch; keeps it when the save failed.
  void CloseBatch();
  std::string JobId() const;
  std::string JobName() const;
  std::string Loc(const std::string& text) const;

  qmk_app* app_ = nullptr;
  std::unique_ptr<webui::WTimer> zoom_timer_;
  C_PreciseTimer work_timer_;
  std::unique_ptr<C_Varnex_Job> job_;  // the job a new batch of mode 0 is made on
  std::unique_ptr<C_Varnex_Batch> batch_;
  webui::WPushButton* home_button_ = nullptr;
  webui::WPushButton* viewer_toggle_ = nullptr;
  webui::WSplitButton* size_button_ = nullptr;
  webui::WPushButton* finish_button_ = nullptr;
  std::unique_ptr<varn_batch_docs_thumb_big> strip_;
  webui::WVBoxLayout* strip_layout_ = nullptr;
  qmk_imagew_canvas* canvas_ = nullptr;
  webui::WText* status_documents_ = nullptr;
  webui::WText* status_images_ = nullptr;
  webui::WText* status_selected_ = nullptr;
  webui::WSplitButton* entity_button_ = nullptr;
  std::unique_ptr<webui::WSplitButton> entity_holder_;  // until the toolbar takes it
  webui::WVBoxLayout* header_ = nullptr;
  webui::WToolBar* main_toolbar_ = nullptr;
  std::string entity_id_;   // the chosen entity (the button shows it)
  std::string batch_name_;  // the name asked for or opened (the refusal line names it)
  int mode_ = 0;
  int cancel_flag_ = 0;
  std::unique_ptr<webui::WPopupMenu>
      page_menu_;  // the page menu last opened  // set by a progress dialog's cancel button
  std::vector<webui::WPushButton*> selection_buttons_;
  std::unique_ptr<qmk_pre_class_watchdog> watchdog_;
  friend void qmk_pre_class_release_idle(qmk_pre_class& screen);
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
