#pragma once
// The report of one export: what each converter and output module of the chain did, written
// as <job config dir>/Reports/<batch folder>/<YYYYMMDD_HHMMSS>_Report.xml (UTF-8 with a
// byte-order mark), which the dashboard shows as text.

#include <string>
#include <vector>

class ExportReport {
 public:
  struct Line {
    std::string time, level, module, text;  // level "info" or "error"
  };

  ExportReport(std::string job_name, std::string batch_name);

  void Info(const std::string& module, const std::string& text);
  void Error(const std::string& module, const std::string& text);
  const std::vector<Line>& lines() const { return lines_; }
  bool HasErrors() const;

  // The report's XML text, byte-order mark first.
  std::string Text(int result) const;
  // Writes it atomically into `<job_config_dir>/Reports/<batch>/`; the file's path.
  std::string Write(const std::string& job_config_dir, const std::string& batch_folder, int result) const;

 private:
  void Add(const char* level, const std::string& module, const std::string& text);

  std::string job_name_, batch_name_, started_;
  std::vector<Line> lines_;
};
