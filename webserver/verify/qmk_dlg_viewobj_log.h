#pragma once
// The activity log of one object (a batch, a document type) in the activity table.

#include <webui/WDialog.h>

#include <memory>
#include <string>

class varn_UsrActivity_Table;

class qmk_dlg_viewobj_log : public webui::WDialog {
 public:
  qmk_dlg_viewobj_log(const std::string& object_id, const std::string& title);
  ~qmk_dlg_viewobj_log() override;

  int ShowDialog();

  std::string object_id;
  std::unique_ptr<varn_UsrActivity_Table> activity_table;
};
