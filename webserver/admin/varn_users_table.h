#pragma once
// The list of the system's users: name (with the type's icon, the id as user data, draggable
// as "varn_user"), type, e-mail, full name, active flag and entities, optionally only the
// users of one entity. The system account is never listed. Column widths are kept per
// signed-in user ("varn_users_table_<column>").

#include <webui/WObject.h>
#include <webui/WStandardItemModel.h>

#include <memory>
#include <string>

namespace webui {
class WLength;
class WTableView;
}  // namespace webui

class varn_users_Model : public webui::WStandardItemModel {
 public:
  std::string mimeType() const override { return "varn_user"; }
};

class varn_users_table : public webui::WObject {
 public:
  static constexpr int kColumns = 6;

  varn_users_table();
  ~varn_users_table() override;

  // The view, for the caller to place; the table keeps a pointer to it.
  std::unique_ptr<webui::WTableView> CreateView();
  // Refills the list: all users for an empty entity id, else the users linked to it. One
  // query; a database error leaves the rows read so far and goes to the status text.
  bool Populate(const std::string& entity_id);

  // The icon of a user type, compared without regard to case; empty for another type.
  static std::string TypeIcon(const std::string& type);

  std::shared_ptr<varn_users_Model> model;
  webui::WTableView* view = nullptr;

 private:
  void ReadRows(const std::string& entity_id);
};
