#pragma once
// The client's pattern manager: the stores of value patterns and the entities (customers) a
// batch can belong to. It queries on its client's database connection, which the panels'
// own queries also use once CheckConnection has said it can be used. A call that fails or
// is refused returns 0 and leaves its reason, translated, in GetLastError().

#include "../db/DbLease.h"

#include <string>
#include <vector>

class varn_client;

// One entity of `varnsys_entities`.
struct varn_entity {
  std::string id;
  std::string name;
  std::string description;
};

class varn_patterns_man {
 public:
  explicit varn_patterns_man(varn_client& client);

  // Nonzero when the connection can be used. The flag is kept for callers.
  int CheckConnection(int flag);
  // A lease on the connection of the manager's queries (the client's); throws DbError when
  // there is none. Hold it while a statement or its rows are in use.
  DbLease connection();
  // The reason of the last call that failed; empty after one that did not.
  const std::string& GetLastError() const { return last_error_; }

  // Every entity of `varnsys_entities` in name order: identifiers and names side by side.
  // Nonzero on success (also when there is none).
  int entities_getList(std::vector<std::string>& ids, std::vector<std::string>& names);
  // Nonzero when at least one entity exists.
  int entities_AreThereEntities();
  // Fills the name and description of the entity whose id it holds.
  int entities_getEntity(varn_entity& entity);
  // A new entity: refused for an id that exists, and for an id or a name of blanks only.
  int entities_add(const std::string& id, const std::string& name, const std::string& description);
  // Changes the entity `previous_id`; a new id renames it together with its user links and
  // the batches that belong to it, in one transaction (refused when the new id exists).
  int entities_update(const std::string& previous_id, const std::string& id, const std::string& name,
                      const std::string& description);
  // Deletes the entity and its user links; refused while batches belong to it.
  int entities_Delete(const std::string& id);
  // Afterwards the users of the entity are exactly `user_ids` (the system account and ids
  // that do not exist are refused, and then nothing changes).
  int entities_linkUsers(const std::string& entity_id, const std::vector<std::string>& user_ids);
  // The same from a user's side: its entities are exactly `entity_ids`.
  int users_linkEntities(const std::string& user_id, const std::vector<std::string>& entity_ids);

 private:
  // Sets the translated reason and returns 0.
  int Refuse(const char* reason);
  bool EntityExists(const std::string& id);
  // A user that may be linked: stored and not the system account.
  bool LinkableUser(const std::string& id);
  void LockEntities(bool with_accounts);

  varn_client& client_;
  std::string last_error_;
};
