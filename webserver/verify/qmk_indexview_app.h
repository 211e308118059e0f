#pragma once
// The verification workspace ("/IndexView"): one batch opened for data entry (mode 0) or
// template configuration (mode 1), walked document by document and page by page. A browser
// heartbeat and an idle watchdog release a batch whose page went away.

#include <webserver/session/qmk_screen.h>

#include <core/util/C_PreciseTimer.h>

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class C_Varnex_Batch;
class C_Varnex_Job;
class C_Varnex_Shared_OCR_Trigger;
class C_Varnex_Shared_Type;
class C_Varnex_Shared_Type_DataField;
class qmk_app;
class WImageThumb;
class qmk_imagew_canvas;
class varn_inputform;
class varn_item;
class varn_progress_dialog;
namespace qmk_indexview_command_rules {
enum class KeyAction;
}  // namespace qmk_indexview_command_rules
struct qmk_indexview_areas;
class qmk_indexview_clock;
class qmk_indexview_page_menu;
struct qmk_indexview_settings;
struct qmk_indexview_side_panels;
struct qmk_indexview_toolbars;
class qmk_indexview_watchdog;
class varn_user_field_info;

namespace webui {
class WHBoxLayout;
class WKeyEvent;
class WMouseEvent;
class WPopupMenu;
class WPushButton;
class WTimer;
class WToolBar;
class WVBoxLayout;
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
  // Shows a page on the canvas, in the form, the capture tables, the strip and the table;
  // a stale document is read again first. Every 12th switch saves the tree first.
  void Handle_Set_Page(varn_item* page, bool select_in_strip = false);
  void Handle_PageFirst();
  void Handle_PagePrev();
  void Handle_PageNext();
  void Handle_PageLast();
  // Loads the document's type (checking the one shown so far in with `release_lock`) and
  // hands it to the canvas, the form and the properties panel; runs its type actions.
  void CheckDocumentTypeLoaded(varn_item* document, bool release_lock);
  // Reads an unfinished document again when its type version or master-key stamp is stale.
  void CheckMasterKeyLoaded(varn_item* document);
  void Handle_Batches_Home();
  // Document and batch commands.
  void handle_validateDocument();
  void handle_toIndexDocument();
  void handle_reset_doc();
  void handle_documentInfo();
  void handle_reprocess();
  void handle_mark_to_review();
  void handle_search_bymk();
  // The operator clock (qmk_indexview_clock).
  void check_activity();
  void handle_doc_user_timecount();
  void handle_doc_user_timecount_stop();
  void handle_start_stop_clock();
  void handle_timer_zoomw();
  void Handle_ZoomAll();
  void Handle_ZoomWidth();
  // Periods of the clock and the idle check (tests shorten them with VARN_WORKSPACE_CLOCK_MS
  // and VARN_WORKSPACE_IDLE_MS).
  static int ClockMilliseconds();
  static int IdleMilliseconds();
  void handle_heartbeat();
  // Refreshes the status marks of the thumbnail strip's documents.
  void UpdateThumbsStatus();
  // Under the progress dialog, clears the field's Zaredor-Udu result in the batch's documents
  // whose value came from one: the value, its marks and reading, and the page data of the
  // field's pattern triggers. Values the user typed stay.
  void ResetZaredoruduField(varn_user_field_info* field);

  // The user parameter "qmk_indexview_app_zoomzones" as the workspace uses it: 1 or 2.
  static int ZoomZonesFromParam(const std::string& value);
  // Job and batch keys from a batch configuration path ".../JOB/BATCH/batch_config.xml".
  static void LoadKeysFromPath(const std::string& path, std::string& job_key, std::string& batch_key);
  // The error screen's message for a failed load (code of GetLastLoadError), translated by
  // `translate`; the batch key is escaped, since the message is rich text.
  static std::string LoadFailureMessage(const std::function<std::string(const std::string&)>& translate, int code,
                                        const std::string& batch_key);
  // The watchdog's release rule (qmk_indexview_watchdog::Expired).
  static bool WatchdogExpired(std::uint32_t idle, std::uint32_t beats);
  // Timings (tests shorten them): the heartbeat interval and the watchdog's sleep step.
  static int HeartbeatMilliseconds();
  static int WatchdogStepMilliseconds();

  // Runs the properties dialog of the trigger (nothing for none); after an applied run saves
  // the job and the document type (while nobody else holds it); then fills the trigger panel
  // again and clears its busy mark.
  void handle_OnTriggerProperties(C_Varnex_Shared_OCR_Trigger* trigger);
  // Adds the trigger's name once to the field zone's linked triggers in the current document
  // type, with the zone's offset from the trigger's rectangle, and saves the type. Nonzero
  // when the type was saved.
  int AddTriggerToField(const std::string& field_name, const std::string& trigger_name);
  // The same in a given type for the user (no save while another user holds the type).
  static int LinkTriggerToZone(C_Varnex_Shared_Type& type, C_Varnex_Job& job, const std::string& user_id,
                               const std::string& field_name, const std::string& trigger_name);

  // ---- the page and the form together (qmk_indexview_app_focus.cpp, _reading.cpp) ----
  // 1 when the user may change the document type: a type is loaded and the workspace edits
  // templates, or an editor works outside the simple view.
  int UserCanEditTemplate();
  // An area of the page (document millimetres) read by the canvas's mouse mode: text into
  // the focused field, or a zone, trigger, anchor, capture table, tag or new type.
  void Handle_mouse_area_selected(double left, double top, double right, double bottom);
  void Handle_mouse_sel_left_click(double x, double y);
  void Handle_OnEditTextChanged(const std::string& text, int caret);
  void handle_OnCursorChanged(int mouse_mode);
  // The canvas's requests on its objects (qmk_indexview_app_triggers.cpp, _itags.cpp).
  void handle_OnObjectProperties(const std::string& object_id, const std::string& text);
  void handle_OnGridLinkToTrigger(const std::string& object_id, const std::string& trigger_id, int mouse_mode);
  void handle_OnFieldLinkToTrigger(const std::string& object_id, const std::string& trigger_id);
  void handle_OnFieldCopyTriggers(const std::string& source_id, const std::string& target_id);
  void handle_OnItagToZone(C_Varnex_Shared_OCR_Trigger* result);
  void handle_OnSelItagResult(C_Varnex_Shared_OCR_Trigger* result);

  int mode = 0;
  int zoom_zones = 1;
  int show_labels = 0;
  int constructing = 0;
  std::unique_ptr<C_Varnex_Batch> batch;
  std::unique_ptr<C_Varnex_Shared_Type> edit_type;
  std::set<std::string> changed_types;  // ids of the types saved as changed by the workspace
  qmk_imagew_canvas* canvas = nullptr;
  std::unique_ptr<varn_inputform> form;

 private:
  // ---- construction (CreateAppView's step groups) ----
  void StartLoadingDialog();
  // A progress dialog without cancel, titled "Progreso" (or `title`), its texts translated.
  std::unique_ptr<varn_progress_dialog> NewProgressDialog(const std::string& text, double maximum = 0,
                                                          const std::string& title = "Progreso") const;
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
  // The job's user buttons (user buttons file): 1 when the bar was built.
  int CreateUserButtons();
  int UpdateUserButton(int index);
  void handle_user_buttons_timer();
  int RequestUserButtonsUpdate();
  void handle_user_button_clicked(int index);
  void UpdateFollowErrorsTabButtons();
  void handle_toggle_followErrorsTab();
  void RestoreFormFocus();
  void handle_set_new_document();
  void handle_thumbload_first();
  void handle_KeyWentDown(const webui::WKeyEvent& event);
  // Keys file: the key signal and the browser defaults taken over, while the screen stands.
  void ConnectWorkspaceKeys();
  void DisconnectWorkspaceKeys();
  void RunKeyAction(qmk_indexview_command_rules::KeyAction action, int code);
  void handle_OnSelectedType(const std::string& selection);
  void handle_document_reprocess();
  void handle_Finish_NextSteep();
  void FinishTemplateBatch();
  void FinishDataEntryBatch();
  // Clears form and canvas and hands the session to the next screen ("/bye" from a mail
  // link, else the return path or "/").
  void LeaveWorkspace();
  // Runs the steps on the document's pages under the processing object's completion event;
  // false when the processing reported a failure.
  bool ProcessDocumentPages(varn_item* document, int flag, const std::string& steps);
  // The views after the current document was read again.
  void RefreshAfterReprocess(varn_item* page);
  void RunTypeActions(varn_item* document);
  void UpdateDocNotes(varn_item* document);
  void UpdateItem(varn_item* document);
  void CheckCursor();
  void ShowSimpleFinishLook();
  void ShowStatusBar();
  void ActivateValidationButtons();
  void ActivateDocumentButtons();
  void ActivateReviewButtons();
  void ActivateModeButtons();
  // Logs the failure of `what` and shows it in the status texts.
  void ReportFailure(const std::string& what);
  // Shows the text as the status texts' error line.
  void ShowStatusError(const std::string& text);
  // Runs a job script on the canvas's document with the form busy (user buttons file).
  void RunJobScript(const std::string& script, const std::string& label);
  void FocusFieldInError();
  void ShowSideForm();
  void LogDocumentEvent(const std::string& event, double seconds);
  std::string TimeKey() const;
  void ShowNotes(const std::string& title, const std::string& table, const std::string& id);
  bool Ask(const std::string& caption, const std::string& text, bool cancel_button = false);
  void Tell(const std::string& caption, const std::string& text);
  void GoToPage(int index);
  void Handle_GridView_Toggle();
  void Handle_ThumbView_Toggle();
  // ---- the capture-table panel (qmk_indexview_app_xgrid.cpp) ----
  void BuildTablePanel();
  // The panel shows the document's tables (on the canvas shown).
  void ShowDocumentTables(varn_item* document, int force);
  void Handle_XGridView_Toggle();
  void handle_grid_on_view_mode_changed(int view_mode);
  void handle_on_xgrid_read();
  void handle_on_xgrid_changed();
  void handle_on_set_view_area_px(int page, int left, int top, int right, int bottom, const std::string& text);
  // A cell editor of the panel is open: area text goes into it and Tab is its own.
  bool CellEditorOpen() const;
  void TextIntoCell(const std::string& text);
  void Handle_FormView_Toggle();
  void Handle_view_document_notes();
  // Shows the page's document where the form goes.
  void ShowFormPage(varn_item* page);
  std::string FocusFieldName() const;
  std::string FormFieldText() const;
  void ConnectFormSignals();
  void ConnectCanvasSignals();
  // Hands the trigger panel what the workspace shows and fills it.
  void FillTriggerPanel();
  // The page's words whose centre lies in the trigger's rectangle.
  std::vector<std::string> WordsOfTrigger(const C_Varnex_Shared_OCR_Trigger& trigger) const;
  void BuildBatchTable();
  void handle_ondocument_selected(varn_item* document);
  // Resets, marks and reprocesses the table's selected documents (all without a selection)
  // one after the other under one progress dialog.
  int handle_reprocess_selected_documents();
  // Reprocessing several documents: the table's chosen documents in table order, and the
  // views after the run.
  std::vector<varn_item*> ChosenTableDocuments() const;
  void RefreshAfterSeveralReprocessed();
  void Handle_OnKeyAccel(const webui::WKeyEvent& event);
  void Handle_OnFocusField(varn_user_field_info* field);
  void handle_OnUpdatedDocument(varn_item* document);
  void handle_OnDataChanged();
  void handle_OnMasterKeyChanged();
  // The properties panel changed its type's lock or status: the viewer mode and the
  // documents of the type follow.
  void handle_OnUpdatedType();
  void handle_OnStartRefineTypeByText();
  void handle_OnZoomAll();
  void Handle_options_zoomzones(int value);
  void RunButtonUpdateScript();
  void Handle_options_viewLabels();
  void ShowFilteredBatch();
  void Handle_Page_Selected(WImageThumb* thumb);
  void Handle_drop_down_menu_clicked(WImageThumb* thumb, const webui::WMouseEvent& event);
  // Page menu file: the screen's side of the page menu (qmk_indexview_page_menu).
  class PageMenuScreen;
  std::unique_ptr<qmk_indexview_page_menu> MakePageMenu();
  void handle_viewer_OnRightMenuPopup(webui::WPopupMenu* menu);
  int RunTaskDialog(bool search);
  void SelectDocument(varn_item* document);
  varn_item* NeighbourDocument(int step) const;

  // ---- the page and the form together ----
  void ConnectAreaSignals();
  bool MayChangeDefinitions();
  bool CheckOutTypeOrSayWhoHolds();
  void FollowCaptureMode(varn_user_field_info* field);
  void FocusDefinedField(varn_user_field_info* field, bool changed);
  void FocusUndefinedField(varn_user_field_info* field, bool changed);
  bool ShowRectangleOf(varn_user_field_info* field, C_Varnex_Shared_Type_DataField* zone, const std::string& rect,
                       const std::string& value, bool changed, bool may_move);
  bool ShowPageNumber(int number, C_Varnex_Shared_Type_DataField* zone);
  bool TargetMode() const;
  void SendGridClick(const std::string& code, double x, double y);
  bool DetectTypeForArea();
  bool CheckOutForArea();
  void ReadAreaZone(double left, double top, double right, double bottom);
  void CreateFieldZone(double left, double top, double right, double bottom);
  void ChangeFieldZone(C_Varnex_Shared_Type_DataField* zone, double left, double top, double right, double bottom);
  void PlaceZone(C_Varnex_Shared_Type_DataField* zone, double left, double top, double right, double bottom);
  void ReadZoneIntoForm(C_Varnex_Shared_Type_DataField* zone, const std::string& name);
  void ReadAreaText(double left, double top, double right, double bottom);
  bool DbLinksFormShown() const;
  void ReadAreaIntoDbLink(double left, double top, double right, double bottom);
  void ReadAreaTrigger(double left, double top, double right, double bottom);
  void ReadAreaAnchor(double left, double top, double right, double bottom, int area_mode);
  void ReadAreaTable(double left, double top, double right, double bottom, int area_mode);
  void ReadAreaItag(double left, double top, double right, double bottom);
  void RecordTriggerPositions(C_Varnex_Shared_Type_DataField* zone);
  bool TypeKeepsTriggers() const;
  C_Varnex_Shared_OCR_Trigger* AddNewTrigger(std::unique_ptr<C_Varnex_Shared_OCR_Trigger> trigger);
  int DocumentNumber() const;
  // The documents the filter shows that wait for the operator's entry.
  int VisibleReadyToIndex() const;
  // Saves the shown type's definition changed here (zones, triggers, anchors, pins), and
  // counts it among the types changed during the visit.
  void SaveEditedType();
  // The types changed during the visit: by the workspace or through the type's panel.
  int ChangedTypeCount() const;
  void LogZoneActivity(const std::string& activity, const std::string& description);
  void LogEnterprise(const std::string& event, const std::string& description, const std::string& object_id,
                     const std::string& object_type);
  void RefreshBatchTable();
  void ShowPageAgain(int log, int keep);
  void AfterTriggerLink();

  // ---- watchdog and teardown ----
  void StartWatchdog();
  void free_batch_timer_thread();
  void ReleaseIdleBatch();
  bool SaveAndSync();
  void CheckInEditType();
  static void ReleaseEditType(C_Varnex_Shared_Type& type, C_Varnex_Job& job, const std::string& user);
  void CloseBatch();

  qmk_app* app_ = nullptr;
  C_PreciseTimer open_timer;
  std::unique_ptr<varn_progress_dialog> loading_dialog_;
  int loaded_ = 0;  // the batch's Load succeeded

  // The screen's parts, each holding the widgets and the state of one job.
  std::unique_ptr<qmk_indexview_settings> settings_;
  std::unique_ptr<qmk_indexview_toolbars> toolbars_;
  std::unique_ptr<qmk_indexview_side_panels> panels_;
  std::unique_ptr<qmk_indexview_areas> areas_;
  std::unique_ptr<qmk_indexview_watchdog> watchdog_;
  std::unique_ptr<qmk_indexview_clock> clock_;
  std::unique_ptr<qmk_indexview_page_menu> page_menu_;  // the page thumbnail's menu

  // Walking the batch.
  std::unique_ptr<webui::WTimer> timer_thumbload;
  varn_item* next_document = nullptr;
  std::unique_ptr<webui::WTimer> timer_next_document;
  varn_user_field_info* last_focus_field = nullptr;
  varn_user_field_info* focus_field = nullptr;
  varn_user_field_info* cursor_field = nullptr;
  std::map<std::string, int> doc_counters;
  int page_switches = 0;
  int saved_mouse_mode = 0;

  // The workspace's keys from anywhere on the page; the page outlives the screen, so the
  // connection ends with it.
  boost::signals2::scoped_connection page_keys_;

  // Posted work holds a weak reference, so it does nothing once the screen is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
