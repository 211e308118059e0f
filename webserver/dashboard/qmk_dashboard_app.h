#pragma once
// The start page ("/Dashboard" and "/"): on the left one row per kind of work the user may
// do, each with its icon, live counter and label; on the right the panel the chosen row
// opens. The screen owns the layout, the option list, the counters, the four timers, the two
// locks and the remembered option ("dashboard_current_option"); the batch lists panel
// (qmk_dashboard_batches.cpp) draws into its content table.

#include "qmk_checked_mutex.h"
#include "qmk_pending_notes.h"
#include "qmk_progress_item.h"

#include <webserver/session/qmk_screen.h>

#include <core/batch/qmk_batch_entry.h>
#include <webui/WObject.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace webui {
class WLineEdit;
class WPushButton;
class WTable;
class WTableCell;
class WText;
class WTimer;
}  // namespace webui

class qmk_app;

class qmk_dashboard_app : public webui::WObject, public qmk_screen {
 public:
  qmk_dashboard_app();
  ~qmk_dashboard_app() override;

  int CreateAppView(webui::WVBoxLayout* layout);
  int CreateAppViewAlternative(webui::WVBoxLayout* layout);
  int BuildView(webui::WVBoxLayout* layout, int) override { return CreateAppView(layout); }

  // The option list, the remembered option and the Refresh button (once, 500 ms after the
  // layout).
  void handle_timerInit();
  // Appends one option row whose counter is the number of `items`; empties `items`.
  int AddRow(std::vector<qmk_batch_entry>& items, webui::WTable* table, const std::string& icon,
             const std::string& label, const std::string& role, const std::string& key);
  // Recounts every counter shown, then runs again 15 s later (the server's setting
  // VARN_DASHBOARD_REFRESH_MS).
  void handle_refresh_timer();
  // After another session handed this one a batch: Refresh builds a new screen.
  void RefreshBatchLists() override;
  // Shows `marker` and hides every other row's marker.
  void ShowRowMarker(webui::WText* marker);
  // Marks the row of `option` "success" and unmarks the others; 1.
  int UpdateRowSelColor(const std::string& option);

  // The batch lists panel: 40 rows a page, filtered by the search box; 0 without a content
  // table.
  int PopulateBatches(const std::string& role, const std::string& option, const std::string& icon);
  void handle_add_morebatches_rows();
  void add_to_batches_row(int row, const qmk_batch_entry& entry, const std::string& option, const std::string& icon,
                          const std::string& last_opened, const std::string& open_path, const std::string& open_mode);
  void Handle_SearchBoxEdited();
  // The batch preview and statistics dialogs of a row, run to their end.
  void handle_ViewBatchPreview(const std::string& batch_name, const std::string& job_key);
  void handle_ViewBatchStats(const std::string& batch_id);
  // Opens the batch in the screen of `open_path` with the session's hand-over of a batch.
  static void OpenItem(const std::string& batch_name, const std::string& job_key, const std::string& open_mode,
                       const std::string& open_path);

  // The create panel: the jobs of right "cancreatebatches"; a click creates a batch in the
  // job, asking for its name first when the job lets users name batches.
  int PopulateBatchesCreate();
  void create_batch(const std::string& job_name, const std::string& job_id);

  // The pending-notes panel: the notes of document types, then of documents; 0 without a
  // content table. Leaves the counter refresh stopped.
  int PopulatePendingNotes();
  // Opens the batch of a note in the workspace on the note's document type or document.
  static void OpenNoteDocument(bool type_note, const std::string& parent_id, const std::string& batch_name,
                               const std::string& job_key);

  // The help page (qmk_help_panel): greeting, online guide and tutorial videos; not
  // remembered.
  int PopulateHelp();
  static int VideoDialog(const std::string& file_name);
  // The in-process panel (qmk_inprocess_panel), remembered as "for_process"; its progress
  // tables refresh every second while it is shown (the caller of UpdateProgressItems holds
  // progress_mutex).
  int PopulateInProcess();
  void UpdateProgressItems();
  // The export panel and the export report of a batch (qmk_export_panel).
  int PopulateExportBatches();
  int ViewExportReport(const std::string& batch_name, const std::string& job_key);
  int CountPendingNotes();

  // "Refrescar": its click builds a new screen; null until the option list is built.
  webui::WPushButton* refresh_button = nullptr;

 private:
  friend class qmk_export_panel;
  friend class qmk_help_panel;
  friend class qmk_inprocess_panel;
  struct Counter;
  void handle_search_timer();
  void handle_progress_timer();
  void handle_refresh_clicked();
  void AddWelcomeRow();
  void AddCreateRow(int jobs);
  void AddOptionRows();
  void OpenRememberedOption();
  void ClickRow(int row);
  void ConnectRow(int row, const std::string& role, const std::string& key, const std::string& icon);
  void KeepRow(int row, const std::string& role, const std::string& key, webui::WText* marker, webui::WText* counter);
  int CountOf(const std::string& role, const std::string& key);
  // Every panel: its row marked, its marker shown, the table cleared with the progress rows
  // stopped (under progress_mutex, which the caller holds).
  void StartPanel(const std::string& option, webui::WText* marker);
  int AddBatchRows(int first_row);
  int AddNotesHeader(int row, const std::string& icon, const std::string& title);
  int AddNoteRows(int row, const char* table, const qmk_pending_notes::Filter& filter);
  void AddNoteRow(int row, const std::string& table, const qmk_pending_notes::Row& note);
  void AddMoreLink(int row);
  void AddLockedTitle(int row, const qmk_batch_entry& entry);
  void AddRowLinks(webui::WTableCell* cell, const qmk_batch_entry& entry);
  void AddOpenTitle(int row, const qmk_batch_entry& entry, const std::string& option, const std::string& icon,
                    const std::string& open_path, const std::string& open_mode);
  void OpenAction(const std::string& option, const std::string& batch_name, const std::string& job_key,
                  const std::string& open_mode, const std::string& open_path);
  std::string Loc(const std::string& text) const;
  qmk_app* App() const;

 public:
  webui::WTable* content_table = nullptr;
  int row_helpview = -1, row_create = -1, row_for_pre_class = -1, row_for_post_class = -1, row_for_process = -1,
      row_in_process = -1, row_for_config = -1, row_for_typeconfig = -1, row_for_correction = -1, row_for_export = -1,
      row_pending_notes = -1;
  std::vector<webui::WText*> selection_markers;
  qmk_checked_mutex progress_mutex;
  std::vector<qmk_progress_item> progress_items;
  webui::WText *marker_helpview = nullptr, *marker_create = nullptr, *marker_for_pre_class = nullptr,
               *marker_for_post_class = nullptr, *marker_for_config = nullptr, *marker_for_correction = nullptr,
               *marker_for_process = nullptr, *marker_in_process = nullptr, *marker_for_export = nullptr,
               *marker_pending_notes = nullptr;
  webui::WText *count_for_pre_class = nullptr, *count_for_post_class = nullptr, *count_for_config = nullptr,
               *count_for_correction = nullptr, *count_for_process = nullptr, *count_in_process = nullptr,
               *count_for_export = nullptr, *count_pending_notes = nullptr;
  std::vector<qmk_batch_entry> batch_list;
  qmk_checked_mutex options_mutex;
  std::string current_option_role, current_option_key, current_option_icon;
  std::map<std::string, int> option_rows;
  webui::WTable* option_table = nullptr;
  std::unique_ptr<webui::WTimer> timer_init, timer_refresh, timer_progress, timer_search;
  std::string search_text;
  webui::WLineEdit* search_box = nullptr;
  std::string current_last_opened, current_open_path, current_open_mode;
  int entries_walked = 0;
};
