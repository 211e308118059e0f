#pragma once
// The link-job dialog: lists the job folders that are not linked yet and links the one the
// administrator picks ("Vincular", or Enter), logging "JobLinked" and checking the job's
// document types; "Cancelar" ends it with Rejected.

#include "jobs_local_table_view.h"

#include <webui/WDialog.h>

#include <memory>
#include <string>

class qmk_progress_scope;

class qmk_dlg_link_varn_job : public webui::WDialog {
 public:
  explicit qmk_dlg_link_varn_job(const std::string& title);
  ~qmk_dlg_link_varn_job() override;

  // Builds the contents and runs the dialog modally; 1 when it has ended.
  int ShowDialog();
  void handle_link_job();

 private:
  // Closes the progress dialog and shows the error (the dialog stays open).
  void Refuse(qmk_progress_scope& progress, const std::string& text);

  std::unique_ptr<jobs_local_table_view> table_;
};
