#pragma once
// The dashboard's export panel: the user's batches at the export stage (waiting, exported,
// failed), coloured by state, each with its preview, statistics and export-report links; at
// most 202 rows. The export report is a "*_Report.xml" file of the batch's folder under the
// job's "Reports" folder, shown as the text it holds.

#include <core/batch/qmk_batch_entry.h>

#include <string>
#include <vector>

class qmk_dashboard_app;

class qmk_export_panel {
 public:
  explicit qmk_export_panel(qmk_dashboard_app& dashboard) : dashboard_(dashboard) {}

  // Draws the panel into the dashboard's content table; 0 without one.
  int Populate();
  // Finds the batch's report (asking which one when there are several) and shows it.
  int ViewExportReport(const std::string& batch_name, const std::string& job_key);

  // The report files of a batch in the job's configuration folder, in name order.
  static std::vector<std::string> ReportFiles(const std::string& job_config_dir, const std::string& batch_name);
  // A report file's text (a byte-order mark decides UTF-8 or UTF-16; UTF-8 without one), its
  // lines joined by CR LF; false when it cannot be read.
  static bool ReadReport(const std::string& path, std::string& text);

 private:
  void AddBatch(int row, const qmk_batch_entry& entry);
  void AddReportLink(int row, const qmk_batch_entry& entry);
  // The chosen file, or "" when the choice was cancelled.
  std::string ChooseReport(const std::vector<std::string>& files);

  qmk_dashboard_app& dashboard_;
};
