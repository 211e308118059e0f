#pragma once
// The list of entities of the entities screen: id (with the building icon and the id as user
// data, draggable as "varn_user"), name, description and the users who see the entity (its
// linked users and every user with "view_all_entities"), filtered by a lower-cased text that
// the id, name or description contains. Column widths are kept per signed-in user
// ("varn_entities_table_<column>", 150 px when none is kept).

#include <webui/WObject.h>
#include <webui/WStandardItemModel.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace webui {
class WTableView;
}

class varn_entities_Model : public webui::WStandardItemModel {
 public:
  std::string mimeType() const override { return "varn_user"; }
};

class varn_entities_table : public webui::WObject {
 public:
  static constexpr int kColumns = 4;

  varn_entities_table();
  ~varn_entities_table() override;

  // The view, for the caller to place; the table keeps a pointer to it.
  std::unique_ptr<webui::WTableView> CreateView();
  // Refills the list with the current filter: one query for the entities, one for all their
  // users. A database error keeps the rows read so far and goes to the status text.
  bool Populate();
  // Stores the filter lower-cased and refills the list only when it changed.
  void SetFilter(const std::string& text);
  const std::string& filter() const { return filter_; }
  // Reads the users of one entity again into the row's users column.
  void UpdateUsersColumn(int row, const std::string& entity_id);

  // The id that a row stands for.
  std::string EntityId(int row) const;

  std::shared_ptr<varn_entities_Model> model;
  webui::WTableView* view = nullptr;

 private:
  void ReadRows();
  // The user names of each entity (of one entity when `entity_id` is not empty), by name.
  std::map<std::string, std::vector<std::string>> ReadUsers(const std::string& entity_id);

  std::string filter_;
};
