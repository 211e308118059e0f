#pragma once
// The verification workspace ("/IndexView"): one batch opened for data entry (mode 0) or
// template configuration (mode 1), walked document by document and page by page. A browser
// heartbeat and an idle watchdog release a batch whose page went away.

#include <webserver/session/qmk_screen.h>

#include <core/util/C_PreciseTimer.h>
#include <webui/WLength.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Job;
class C_Varnex_Shared_Type;
class qmk_app;
class qmk_batch_tableview;
class varn_batch_docs_thumb_big;
class WImageThumb;
class qmk_imagew_canvas;
class qmk_itag_panel;
class qmk_master_panel;
class qmk_trigger_panel;
class qmv_xdblinksform;
class varn_doctype_config_tasks;
class varn_doctype_props;
class varn_inputform;
class varn_item;
class varn_progress_dialog;
class varn_user_field_info;

namespace webui {
class WAnchor;
class WBoxLayout;
class WContainerWidget;
class WGridLayout;
class WHBoxLayout;
class WKeyEvent;
class WMouseEvent;
class WLayout;
class WPushButton;
class WScrollArea;
class WSplitButton;
class WText;
class WTimer;
class WToolBar;
class WVBoxLayout;
class WWidget;
}  // namespace webui

class qmk_indexview_app : public qmk_screen {
 public:
  qmk_indexview_app();
  ~qmk_indexview_app() override;

  // Opens the session's batch and builds the screen; false when it does not stand (the
  // error screen then shows).
  bool CreateAppView(webui::WVBoxLayout* layout, int mode);
  int BuildView(webui::WVBoxLayout* layout, int mode) override { return CreateAppView(layout, mode) ? 1 : 0; }
  // Another session was given this batch: save and synchronise it now; 0 when that failed.
  int SaveBeforeClose() override;

  // Filters: "all", "only_ready_to_index", "onlyerrors", "onlyindexed".
  void handle_SetFilters(const std::string& filter);
  // Shows only the document with that id (ids compared as ids), or all when none has it.
  void handle_SetFiltersDocId(const std::string& document_id);
  // Shows only the documents of that type (exact text), or all when none has it.
  void handle_SetFiltersDocType(const std::string& type_id);

  void Handle_NextDocument();
  void Handle_PrevDocument();
  // Shows a page on the canvas and in the form.
  void Handle_Set_Page(varn_item* page);
  void Handle_Batches_Home();
  void handle_heartbeat();

  // The user parameter "qmk_indexview_app_zoomzones" as the workspace uses it: 1 or 2.
  static int ZoomZonesFromParam(const std::string& value);
  // Job and batch keys from a batch configuration path ".../JOB/BATCH/batch_config.xml".
  static void LoadKeysFromPath(const std::string& path, std::string& job_key, std::string& batch_key);
  // The error screen's message for a failed load (code of GetLastLoadError), translated by
  // `translate`; the batch key is escaped, since the message is rich text.
  static std::string LoadFailureMessage(const std::function<std::string(const std::string&)>& translate, int code,
                                        const std::string& batch_key);
  // The watchdog's release rule: true once `idle` ticks ran more than 80 past `beats`.
  static bool WatchdogExpired(std::uint32_t idle, std::uint32_t beats) { return idle > beats + 80; }
  // Timings (tests shorten them): the heartbeat interval and the watchdog's sleep step.
  static int HeartbeatMilliseconds();
  static int WatchdogStepMilliseconds();

  int mode = 0;
  int zoom_zones = 1;
  int show_labels = 0;
  int constructing = 0;
  std::unique_ptr<C_Varnex_Batch> batch;
  std::unique_ptr<C_Varnex_Shared_Type> edit_type;
  qmk_imagew_canvas* canvas = nullptr;
  std::unique_ptr<varn_inputform> form;

 private:
  // ---- construction (CreateAppView's step groups) ----
  void StartLoadingDialog();
  void EndLoadingDialog();
  bool MayWorkOnJob(const std::string& job_key);
  bool LoadBatch(const std::string& job_key, const std::string& batch_key);
  void ShowFailureScreen(const std::string& message);
  void ReadSettings();
  void LogOpening();
  void BuildToolbarRow(webui::WVBoxLayout* root);
  void BuildWorkArea(webui::WVBoxLayout* root);
  void BuildThumbsColumn(webui::WHBoxLayout* work);
  void BuildCentreColumn(webui::WHBoxLayout* work);
  void BuildRightColumn(webui::WHBoxLayout* work);
  void BuildStatusBox();
  void BuildTemplatePanels();
  void BuildTitle(webui::WVBoxLayout* root);
  void ApplyFirstFilter();
  void ApplySimpleView();
  void ApplyActionLink();
  std::string JobParam(const std::string& key, const std::string& default_value) const;

  // ---- toolbars, side panels, mouse modes ----
  std::unique_ptr<webui::WPushButton> MakeButton(const std::string& caption, const std::string& tooltip,
                                                 const std::string& icon);
  webui::WPushButton* AddToolButton(webui::WToolBar* toolbar, const std::string& caption, const std::string& tooltip,
                                    const std::string& icon);
  void CreateMainToolbar();  // btn_home
  void FillMainToolbar();    // the other controls, in their order
  void AddFiltersButton();
  void AddMouseModeButtons();
  void AddZoomButtons();
  void CreateDocumentButtons();
  void BuildSideToolbar();
  void CreateSidePanels();
  void SelectSideButton(webui::WPushButton* button);
  void handle_show_form_panel();
  void handle_show_dblink_panel(const std::string& link, webui::WPushButton* button, webui::WPushButton* itag_button);
  void handle_show_itag_panel(webui::WPushButton* itag_button);
  void handle_show_master_panel(webui::WPushButton* itag_button);
  void handle_show_trigger_panel(webui::WPushButton* itag_button);
  void SetMouseMode(int canvas_mode);
  void handle_mode_zones();
  void handle_mode_text();
  void handle_mode_itag();
  void handle_mode_triggers();
  void handle_mode_table();
  void handle_mode_pan();

  // ---- later handlers (the screen's working half) ----
  void Activation();
  void UpdateStatusText();
  void AddActionsToolbar2();
  void AddActionsToolbarSmpl();
  int BuildActionButtons();
  void UpdateFollowErrorsButtons();
  void RestoreFormFocus();
  void handle_action_buttons_timer();
  void handle_set_new_document();
  void handle_thumbload_first();
  void handle_KeyWentDown(const webui::WKeyEvent& event);
  void handle_OnSelectedType(const std::string& selection);
  void handle_document_reprocess();
  void handle_Finish_NextSteep();
  void Handle_GridView_Toggle();
  void Handle_ThumbView_Toggle();
  void Handle_FormView_Toggle();
  void Handle_view_document_notes();
  // Shows the page's document where the form goes.
  void ShowFormPage(varn_item* page);
  std::string FocusFieldName() const;
  std::string FormFieldText() const;
  void ConnectFormSignals();
  void BuildBatchTable();
  void handle_ondocument_selected(varn_item* document);
  void handle_reprocess_search();
  void Handle_OnKeyAccel(const webui::WKeyEvent& event);
  void Handle_OnFocusField(varn_user_field_info* field);
  void handle_OnUpdatedDocument(varn_item* document);
  void handle_OnDataChanged();
  void handle_OnMasterKeyChanged();
  void handle_OnZoomAll();
  void Handle_options_zoomzones(int value);
  void Handle_options_viewLabels();
  void ShowFilteredBatch();
  void Handle_Page_Selected(WImageThumb* thumb);
  void Handle_drop_down_menu_clicked(WImageThumb* thumb, const webui::WMouseEvent& event);
  void SelectDocument(varn_item* document);
  varn_item* NeighbourDocument(int step) const;

  // ---- watchdog and teardown ----
  void StartWatchdog();
  void StopWatchdog();
  void free_batch_timer_thread();
  void ReleaseIdleBatch();
  bool SaveAndSync();
  void CheckInEditType();
  void CloseBatch();

  qmk_app* app_ = nullptr;
  C_PreciseTimer open_timer;
  std::unique_ptr<varn_progress_dialog> loading_dialog_;
  int loaded_ = 0;  // the batch's Load succeeded

  webui::WPushButton* btn_home = nullptr;
  webui::WPushButton* btn_back_simple = nullptr;
  webui::WPushButton* btn_finish_simple = nullptr;
  webui::WPushButton* btn_finish = nullptr;
  webui::WPushButton* btn_table = nullptr;
  webui::WPushButton* btn_lines = nullptr;
  webui::WPushButton* btn_thumbs = nullptr;
  webui::WPushButton* btn_form = nullptr;
  webui::WSplitButton* btn_filters = nullptr;
  webui::WGridLayout* title_grid = nullptr;
  webui::WText* title_text = nullptr;
  webui::WText* title_text2 = nullptr;
  std::unique_ptr<qmk_batch_tableview> table_view;
  webui::WLayout* table_layout = nullptr;
  webui::WContainerWidget* table_box = nullptr;
  std::unique_ptr<varn_batch_docs_thumb_big> thumbs;
  webui::WLayout* thumbs_layout = nullptr;
  webui::WContainerWidget* thumbs_box_ = nullptr;  // the strip's column
  webui::WWidget* entry_view = nullptr;
  std::unique_ptr<varn_doctype_props> type_props;
  webui::WVBoxLayout* centre_layout = nullptr;
  std::mutex buttons_mutex;
  std::unique_ptr<webui::WTimer> timer_buttons;
  webui::WPushButton* btn_master = nullptr;
  std::unique_ptr<varn_doctype_config_tasks> type_tasks;
  webui::WWidget* type_tasks_view = nullptr;
  webui::WScrollArea* type_tasks_scroll = nullptr;
  webui::WScrollArea* type_props_scroll = nullptr;
  webui::WContainerWidget* status_box = nullptr;
  webui::WVBoxLayout* main_layout = nullptr;
  webui::WHBoxLayout* work_layout = nullptr;
  webui::WVBoxLayout* right_layout = nullptr;
  int has_tables = 0;
  int has_dblinks = 0;
  int has_itag_fields = 0;
  int has_master_keys = 0;
  int side_bar = 0;
  int simple_view = 0;
  int grid_on_open = 0;
  int close_on_back = 0;
  webui::WToolBar* main_toolbar = nullptr;
  webui::WToolBar* action_bar = nullptr;
  std::vector<webui::WPushButton*> action_buttons;
  webui::WToolBar* side_toolbar = nullptr;
  webui::WPushButton* btn_document = nullptr;
  webui::WPushButton* btn_itag_ = nullptr;
  webui::WScrollArea* dblinks_scroll = nullptr;
  std::unique_ptr<qmv_xdblinksform> dblinks_form;
  webui::WWidget* itag_view = nullptr;
  std::unique_ptr<qmk_itag_panel> itag_panel;
  webui::WWidget* master_view = nullptr;
  std::unique_ptr<qmk_master_panel> master_panel;
  int can_edit_templates = 0;
  webui::WPushButton* btn_triggers = nullptr;
  webui::WWidget* trigger_view = nullptr;
  std::unique_ptr<qmk_trigger_panel> trigger_panel;
  std::vector<webui::WPushButton*> dblink_buttons;
  webui::WLength saved_height;
  webui::WLength saved_width;
  webui::WPushButton* btn_mode_zones = nullptr;
  webui::WPushButton* btn_mode_itag = nullptr;
  webui::WPushButton* btn_mode_text = nullptr;
  webui::WPushButton* btn_mode_triggers = nullptr;
  webui::WPushButton* btn_mode_table = nullptr;
  webui::WPushButton* btn_mode_pan = nullptr;
  webui::WPushButton* btn_notes = nullptr;
  webui::WPushButton* btn_clock = nullptr;
  webui::WPushButton* btn_prev_doc = nullptr;
  webui::WPushButton* btn_next_doc = nullptr;
  webui::WPushButton* simple_validate = nullptr;
  webui::WPushButton* simple_manual = nullptr;
  webui::WPushButton* simple_follow_errors = nullptr;
  webui::WPushButton* simple_prev = nullptr;
  webui::WPushButton* simple_next = nullptr;
  webui::WPushButton* btn_validate = nullptr;
  webui::WPushButton* btn_needs_validation = nullptr;
  webui::WPushButton* btn_follow_errors = nullptr;
  webui::WPushButton* btn_zoom_zone = nullptr;
  webui::WPushButton* btn_zoom_width = nullptr;
  webui::WPushButton* btn_labels = nullptr;
  webui::WAnchor* btn_help = nullptr;
  std::unique_ptr<webui::WTimer> timer_thumbload;
  varn_item* next_document = nullptr;
  std::unique_ptr<webui::WTimer> timer_next_document;
  webui::WToolBar* actions_toolbar = nullptr;
  webui::WToolBar* simple_toolbar = nullptr;
  webui::WText* status_texts_[6] = {};
  int allow_move = 0;
  int allow_delete = 0;
  varn_user_field_info* last_focus_field = nullptr;
  varn_user_field_info* focus_field = nullptr;
  varn_user_field_info* cursor_field = nullptr;
  std::mutex time_lock;
  std::map<std::string, int> doc_counters;
  int page_changes = 0;

  // Shared with the watchdog thread.
  std::unique_ptr<webui::WTimer> timer_heartbeat;
  std::thread watchdog_;
  std::atomic<int> stop_watchdog{0};
  std::atomic<bool> ready_{false};  // btn_home exists
  std::atomic<std::uint32_t> idle_ticks{0};
  std::atomic<std::uint32_t> heartbeats{0};
  std::string session_id_;
  // Posted work holds a weak reference, so it does nothing once the screen is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
