#pragma once
// The client's pattern manager: the stores of value patterns and the entities (customers) a
// batch can belong to. It queries on its client's database connection, which the panels'
// own queries also use once CheckConnection has said it can be used.

#include <string>
#include <vector>

class DbConnection;
class varn_client;

class varn_patterns_man {
 public:
  explicit varn_patterns_man(varn_client& client);

  // Nonzero when the connection can be used. The flag is kept for callers.
  int CheckConnection(int flag);
  // The connection of the manager's queries; throws DbError when there is none.
  DbConnection& connection();
  // The reason of the last call that failed; empty after one that did not.
  const std::string& GetLastError() const { return last_error_; }

  // Every entity of `varnsys_entities` in name order: identifiers and names side by side.
  // Nonzero on success (also when there is none).
  int entities_getList(std::vector<std::string>& ids, std::vector<std::string>& names);
  // Nonzero when at least one entity exists.
  int entities_AreThereEntities();

 private:
  varn_client& client_;
  std::string last_error_;
};
