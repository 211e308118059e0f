#pragma once
// The activity-log table: rows of one user, or about one object, newest first, optionally
// narrowed by a text in the activity or the description. Owns its model.

#include <webui/WObject.h>

#include <memory>
#include <string>

namespace webui {
class WStandardItemModel;
class WTableView;
}  // namespace webui

class varn_UsrActivity_Table : public webui::WObject {
 public:
  varn_UsrActivity_Table();
  ~varn_UsrActivity_Table() override;

  // The table's view, returned for the caller to place; the table keeps a pointer to it.
  std::unique_ptr<webui::WTableView> CreateView();
  // With an empty user id the rows about `object_id`, else that user's rows. Nonzero when read.
  int Populate(const std::string& user_id, const std::string& object_id, const std::string& filter);

  std::shared_ptr<webui::WStandardItemModel> model;
  webui::WTableView* view = nullptr;
};
