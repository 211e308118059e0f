#pragma once
// The saved views of the report builder in `qmv_report_views`, each one user's: every
// statement names the owner as well as the view, so a user never finds, changes or deletes
// another's. Names are unique per owner; the insert itself refuses a taken name, so two
// sessions saving the same name at once store one view. Failures throw std::runtime_error
// with the database's text.

#include <optional>
#include <string>
#include <vector>

class varn_client;

struct qmk_report_view_row {
  std::string id;  // without braces
  std::string name;
  std::string view_xml;
};

class qmk_report_views {
 public:
  qmk_report_views(varn_client& client, std::string user_id);

  // The owner's views by name (the documents are not read).
  std::vector<qmk_report_view_row> List();
  // The owner's view with this id (braces and case aside), or nullopt.
  std::optional<qmk_report_view_row> Find(const std::string& id);
  // Stores a new view created now; false when the owner already has a view of that name.
  bool Insert(const std::string& id, const std::string& name, const std::string& view_xml);
  // The rows changed: 1, or 0 when the owner has no such view.
  long long Update(const std::string& id, const std::string& view_xml);
  long long Delete(const std::string& id);

 private:
  varn_client& client_;
  std::string user_id_;
};
