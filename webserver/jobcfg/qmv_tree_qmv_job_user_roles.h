#pragma once
// The view of the job users-by-role tree: it takes drops of users dragged from the users
// table ("varn_user") onto a role and emits user_dropped once per dragged row, the highest
// row first; other drops and drops on users are ignored.

#include <core/users/varn_roles.h>

#include <webui/Signal.h>
#include <webui/WTreeView.h>

#include <string>

class qmv_tree_qmv_job_user_roles : public webui::WTreeView {
 public:
  static constexpr const char* kUserMimeType = "varn_user";

  qmv_tree_qmv_job_user_roles();

  webui::Signal<varn_roles, std::string>& user_dropped() { return user_dropped_; }

 protected:
  void dropEvent(const webui::WDropEvent& event, const webui::WModelIndex& index) override;

 private:
  webui::Signal<varn_roles, std::string> user_dropped_;
};
