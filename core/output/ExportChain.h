#pragma once
// The export of one batch through its job's output chain (job_config.xml "converters" and
// "outputs"): from the root converter "ScannedImageFormat" (the batch's documents with their
// page images) each active converter converts what its source gave, and each active output
// module gets its source's documents through its "sourcefilters" ("docstatus=any",
// "docstatus=error": documents with validation errors, "docstatus=validated": without).
// Instances are created by their kind or programmatic identifier (OutputComponentFactory); a kind that is not
// installed, a source that is not in the chain or a failing component fails the export with
// a report line naming it. An empty chain exports; a batch or document without pages fails
// before any component runs. Every run writes its report.

#include "ExportReport.h"
#include "ExportTasks.h"
#include "OutputComponents.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class C_Varnex_Batch;
class varn_client;

class ExportChain {
 public:
  static constexpr const char* kRoot = "ScannedImageFormat";
  // step of StepCount() (from 0), item of items (from 0), a text.
  using Progress = std::function<void(int step, int items, int item, const std::string& text)>;

  ExportChain(varn_client& client, C_Varnex_Batch& batch);

  // The job's begin tasks run before the chain, its finish tasks after a successful one.
  void SetTasks(ExportTasks tasks) { tasks_ = std::move(tasks); }
  // The active converters and output modules, at least 1.
  int StepCount() const;
  // 1 when every active component did its part; the report is written either way.
  int Run(const Progress& progress, const std::function<bool()>& cancelled);
  const ExportReport& report() const { return report_; }
  const std::string& report_file() const { return report_file_; }

  // The kind of a job's module: its "qmv_module" parameter in the configuration text, else
  // its programmatic identifier.
  static std::string KindOf(const std::string& configuration, const std::string& progid);
  // The documents a module's "sourcefilters" lets through.
  static std::vector<ExportDocument> Filtered(const std::vector<ExportDocument>& documents, const std::string& filter);

 private:
  bool ReportDocumentsWithoutPages();
  bool RunConverters(const Progress& progress, const std::function<bool()>& cancelled);
  bool RunModules(const Progress& progress, const std::function<bool()>& cancelled);
  // The source's documents, or a report line and false when it has none to give.
  const std::vector<ExportDocument>* SourceOf(const std::string& name, const std::string& parent);
  std::vector<ExportDocument> BatchDocuments() const;

  varn_client& client_;
  C_Varnex_Batch& batch_;
  ExportReport report_;
  std::map<std::string, std::vector<ExportDocument>> sources_;
  std::set<std::string> failed_;
  int step_ = 0;
  std::string report_file_;
  std::optional<ExportTasks> tasks_;
};
