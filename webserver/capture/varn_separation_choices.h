#pragma once
// The document-separation choices of the upload (and scan) dialog: manual separation, a
// separator every n pages, a patch code I separator sheet and, in the upload dialog, a new
// document at each file. Each choice is stored in the user's parameters (job name +
// "_split_batch_pages_…"), changes the job's separation for the running session (the job is
// not saved) and is logged as "UserSettingsChanged". Manual, every n pages and patch code
// exclude each other; the only way out of one is to choose another.

#include <string>
#include <utility>
#include <vector>

class qmk_app;
struct JobSeparation;

namespace webui {
class WCheckBox;
class WContainerWidget;
class WLineEdit;
}  // namespace webui

enum class varn_split_choice { manual, every_n_pages, page_count, patch_code, each_file };

// What one choice stores: the user parameters (key suffix after job name +
// "_split_batch_pages_", value) and the activity's description.
struct varn_split_change {
  std::vector<std::pair<std::string, std::string>> params;
  std::string description;
};

// Applies a choice to the job's separation. `value` is the page-count text (page_count) or
// "1"/"0" (each_file); a page count that is no number is stored as typed and counts as 0,
// which turns separation every n pages off.
varn_split_change varn_apply_split_choice(JobSeparation& separation, varn_split_choice choice,
                                          const std::string& value);

class varn_separation_choices {
 public:
  varn_separation_choices(qmk_app& app, JobSeparation& separation, std::string job_name);

  // The heading and the choices into `parent`; `with_each_file` adds "Separar en cada fichero".
  void Build(webui::WContainerWidget* parent, bool with_each_file);
  void Choose(varn_split_choice choice, const std::string& value = "");

 private:
  std::string Param(const std::string& suffix, const std::string& fallback) const;
  std::string Loc(const std::string& text) const;
  void ShowChoices();

  qmk_app& app_;
  JobSeparation& separation_;
  std::string job_name_;
  webui::WCheckBox* manual_ = nullptr;
  webui::WCheckBox* every_n_pages_ = nullptr;
  webui::WLineEdit* page_count_ = nullptr;
  webui::WCheckBox* patch_code_ = nullptr;
  webui::WCheckBox* each_file_ = nullptr;
};
