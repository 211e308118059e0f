#pragma once
// The dashboard's in-process panel: the batches the servers are processing for the user (at
// most 41), each with its texts and a live table of its operations and elements bars and its
// five latest processing events, refreshed every second while the panel is shown.

#include "qmk_progress_item.h"

#include <core/batch/qmk_batch_entry.h>

class qmk_app;
class qmk_dashboard_app;

class qmk_inprocess_panel {
 public:
  explicit qmk_inprocess_panel(qmk_dashboard_app& dashboard) : dashboard_(dashboard) {}

  // Draws the panel into the dashboard's content table; 0 without one.
  int Populate();
  // Refreshes every progress record, then starts the one-second timer again. The caller
  // holds the dashboard's progress_mutex.
  void UpdateProgressItems();

 private:
  void AddBatch(int row, const qmk_batch_entry& entry);
  void Refresh(qmk_app& app, qmk_progress_item& record);
  void ShowCounts(qmk_progress_item& record, const qmk_progress_item::Counts& counts);
  static void ClearEventRows(qmk_progress_item& record);
  static void AddEventRow(qmk_progress_item& record, const std::string& time, const std::string& text);
  static void FillBars(qmk_progress_item& record);

  qmk_dashboard_app& dashboard_;
};
