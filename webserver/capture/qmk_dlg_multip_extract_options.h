#pragma once
// Which pages of an uploaded multipage file are imported, and whether the choice holds for
// the following multipage files of the upload. The last choice is kept in the job's
// parameters ("ExtractMultipOptions/Pages", "ExtractMultipOptions/AplyToAllItems"), shared by
// every user of the job.

#include <webui/WDialog.h>

#include <string>

class qmk_app;

namespace webui {
class WCheckBox;
class WLineEdit;
}  // namespace webui

class qmk_dlg_multip_extract_options : public webui::WDialog {
 public:
  qmk_dlg_multip_extract_options(qmk_app& app, const std::string& job_id, const std::string& file_name, int files,
                                 const std::string& title);

  // 1 when the user confirmed (the results are then set), 0 when cancelled.
  int ShowDialog();
  void handleOk();

  std::string pages;
  int apply_to_all = 0;

 private:
  qmk_app& app_;
  std::string job_id_;
  int files_;
  webui::WLineEdit* pages_edit_ = nullptr;
  webui::WCheckBox* apply_box_ = nullptr;
};
