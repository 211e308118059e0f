/*
 * Reads and edits the entities and their links to users. Each edit leases the connection, opens a
 * transaction, takes the locks, makes its checks, writes and commits. The checks that can refuse
 * all come before the first write, so a refused edit has changed no rows. Links can be replaced
 * from the entity's side or the user's side, and both work on the same qmv_entities_users rows.
 */
#include "varn_patterns_man.h"

#include "../db/DbConnection.h"
#include "../db/DbDialect.h"
#include "../db/DbTransaction.h"
#include "../log/CoreLog.h"
#include "varn_client.h"

#include <common/GuidString.h>

#include <soci/soci.h>

#include <algorithm>
#include <set>

namespace {

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// The statement must name its one parameter ":v" and return a single number.
long long Count(DbConnection& db, const std::string& sql, const std::string& value) {
  long long count = 0;
  db.sql() << sql, soci::use(value, "v"), soci::into(count);
  return count;
}

// The lock is run as a query whose one value is fetched and dropped. An empty text means there is
// nothing to run.
void RunLock(DbConnection& db, const std::string& lock) {
  if (lock.empty()) return;
  int ignored = 0;
  db.sql() << lock, soci::into(ignored);
}

// The ids once each, in their first order.
std::vector<std::string> Distinct(const std::vector<std::string>& ids) {
  std::vector<std::string> distinct;
  std::set<std::string> seen;
  for (const std::string& id : ids)
    if (seen.insert(id).second) distinct.push_back(id);
  return distinct;
}

}  // namespace

varn_patterns_man::varn_patterns_man(varn_client& client) : client_(client) {}

int varn_patterns_man::CheckConnection(int /*flag*/) {
  last_error_.clear();
  if (client_.IsQMVConnected()) return 1;
  last_error_ = "no database connection";
  return 0;
}

DbLease varn_patterns_man::connection() { return client_.db(); }

// Returning 0 lets a method record its reason and leave in one statement. The reason is the text
// handed to _loc for translation.
int varn_patterns_man::Refuse(const char* reason) {
  last_error_ = client_._loc(reason);
  return 0;
}

bool varn_patterns_man::EntityExists(const std::string& id) {
  // The temporary lease lives until the end of the full expression, so it is still held while
  // Count runs.
  return Count(*connection(), "SELECT COUNT(*) FROM varnsys_entities WHERE id = :v", id) > 0;
}

bool varn_patterns_man::LinkableUser(const std::string& id) {
  return Count(*connection(), "SELECT COUNT(*) FROM qmv_users WHERE id = :v AND type <> 'system'", id) > 0;
}

// Call this after the transaction opens and before the first check; otherwise another session
// could change a row between a check and the write that relies on it. Accounts are locked before
// entities, and keeping that one order stops two edits from each waiting for the other's lock.
// Only the linking methods ask for accounts, because they also check qmv_users.
void varn_patterns_man::LockEntities(bool with_accounts) {
  DbLease db = connection();
  if (with_accounts) RunLock(*db, db.dialect().AccountsLock());
  RunLock(*db, db.dialect().EntitiesLock());
}

int varn_patterns_man::entities_getList(std::vector<std::string>& ids, std::vector<std::string>& names) {
  ids.clear();
  names.clear();
  return CoreGuard("varn_patterns_man::entities_getList", last_error_, [&] {
    DbLease db = connection();  // held while the rows are read
    // COALESCE sorts an entity without a name as if its name were empty, and the id settles equal
    // names, so the order is the same on each call.
    soci::rowset<soci::row> rows = db.sql().prepare
                                   << "SELECT id, name FROM varnsys_entities ORDER BY COALESCE(name, ''), id";
    for (const soci::row& row : rows) {
      ids.push_back(row.get<std::string>(0));
      // The default turns a NULL name into empty text, which keeps both lists the same length.
      names.push_back(row.get<std::string>(1, std::string()));
    }
    return 1;
  });
}

int varn_patterns_man::entities_AreThereEntities() {
  return CoreGuard("varn_patterns_man::entities_AreThereEntities", last_error_, [&] {
    long long count = 0;
    connection().sql() << "SELECT COUNT(*) FROM varnsys_entities", soci::into(count);
    return count > 0 ? 1 : 0;
  });
}

int varn_patterns_man::entities_getEntity(varn_entity& entity) {
  return CoreGuard("varn_patterns_man::entities_getEntity", last_error_, [&] {
    // Without an indicator, SOCI throws when it fetches a NULL into a string; with them a NULL
    // becomes empty text below.
    soci::indicator name_null = soci::i_ok, description_null = soci::i_ok;
    std::string name, description;
    DbLease db = connection();
    db.sql() << "SELECT name, description FROM varnsys_entities WHERE id = :id", soci::use(entity.id, "id"),
        soci::into(name, name_null), soci::into(description, description_null);
    // Leaves before the assignments, so an entity that is not found keeps the name and description
    // it came with.
    if (!db.sql().got_data()) return Refuse("La entidad no existe");
    entity.name = name_null == soci::i_ok ? name : "";
    entity.description = description_null == soci::i_ok ? description : "";
    return 1;
  });
}

int varn_patterns_man::entities_add(const std::string& id, const std::string& name, const std::string& description) {
  // Checked before a connection is leased, so blank input is refused even when there is no
  // database.
  if (Blank(id) || Blank(name)) return Refuse("El identificador y el nombre de la entidad son obligatorios");
  return CoreGuard("varn_patterns_man::entities_add", last_error_, [&] {
    DbLease db = connection();
    DbTransaction transaction(db);
    LockEntities(false);
    if (EntityExists(id)) return Refuse("Ya existe una entidad con ese identificador");
    db.sql() << "INSERT INTO varnsys_entities (id, name, description) VALUES (:id, :n, :d)", soci::use(id, "id"),
        soci::use(name, "n"), soci::use(description, "d");
    transaction.Commit();
    return 1;
  });
}

int varn_patterns_man::entities_update(const std::string& previous_id, const std::string& id, const std::string& name,
                                       const std::string& description) {
  if (Blank(id) || Blank(name)) return Refuse("El identificador y el nombre de la entidad son obligatorios");
  return CoreGuard("varn_patterns_man::entities_update", last_error_, [&] {
    DbLease db = connection();
    DbTransaction transaction(db);
    LockEntities(false);
    if (!EntityExists(previous_id)) return Refuse("La entidad no existe");
    // The comparison lets an entity keep its id; without it, its own row would count as a
    // duplicate and a plain change of name would be refused.
    if (id != previous_id && EntityExists(id)) return Refuse("Ya existe una entidad con ese identificador");
    db.sql() << "UPDATE varnsys_entities SET id = :id, name = :n, description = :d WHERE id = :p", soci::use(id, "id"),
        soci::use(name, "n"), soci::use(description, "d"), soci::use(previous_id, "p");
    // Renaming "C1" to "C2" changes the entity row first, then the links and batches still stored
    // under "C1". They share the transaction, so the rename is committed as a whole.
    if (id != previous_id) {
      // The links and the batches follow the new id.
      db.sql() << "UPDATE qmv_entities_users SET entity_id = :id WHERE entity_id = :p", soci::use(id, "id"),
          soci::use(previous_id, "p");
      db.sql() << "UPDATE qmv_batches_status SET entity_id = :id WHERE entity_id = :p", soci::use(id, "id"),
          soci::use(previous_id, "p");
    }
    transaction.Commit();
    return 1;
  });
}

int varn_patterns_man::entities_Delete(const std::string& id) {
  return CoreGuard("varn_patterns_man::entities_Delete", last_error_, [&] {
    DbLease db = connection();
    DbTransaction transaction(db);
    LockEntities(false);
    if (!EntityExists(id)) return Refuse("La entidad no existe");
    // Batches refer to the entity by id, so removing it would leave them pointing at nothing. User
    // links don't block the deletion; they are removed with the entity.
    if (Count(*db, "SELECT COUNT(*) FROM qmv_batches_status WHERE entity_id = :v", id) > 0)
      return Refuse("La entidad tiene lotes y no se puede eliminar");
    db.sql() << "DELETE FROM qmv_entities_users WHERE entity_id = :id", soci::use(id, "id");
    db.sql() << "DELETE FROM varnsys_entities WHERE id = :id", soci::use(id, "id");
    transaction.Commit();
    return 1;
  });
}

int varn_patterns_man::entities_linkUsers(const std::string& entity_id, const std::vector<std::string>& user_ids) {
  return CoreGuard("varn_patterns_man::entities_linkUsers", last_error_, [&] {
    DbLease db = connection();
    DbTransaction transaction(db);
    LockEntities(true);
    if (!EntityExists(entity_id)) return Refuse("La entidad no existe");
    std::vector<std::string> users;
    for (const std::string& id : user_ids) users.push_back(NormalizeId(id));
    // Duplicates are dropped after NormalizeId, so two spellings that it maps to one id count
    // once. Otherwise the same link would be inserted twice.
    users = Distinct(users);
    // The whole list is checked before the old links go, so one bad id leaves them all in place.
    for (const std::string& user : users)
      if (!LinkableUser(user)) return Refuse("Usuario no válido");
    // The links are replaced, not merged: with users 1 and 2 linked, the list 2, 3 leaves 2 and 3.
    // An empty list just removes every link of the entity.
    db.sql() << "DELETE FROM qmv_entities_users WHERE entity_id = :e", soci::use(entity_id, "e");
    for (const std::string& user : users)
      db.sql() << "INSERT INTO qmv_entities_users (user_id, entity_id) VALUES (:u, :e)", soci::use(user, "u"),
          soci::use(entity_id, "e");
    transaction.Commit();
    return 1;
  });
}

int varn_patterns_man::users_linkEntities(const std::string& user_id, const std::vector<std::string>& entity_ids) {
  return CoreGuard("varn_patterns_man::users_linkEntities", last_error_, [&] {
    DbLease db = connection();
    const std::string user = NormalizeId(user_id);
    DbTransaction transaction(db);
    LockEntities(true);
    if (!LinkableUser(user)) return Refuse("Usuario no válido");
    // Entity ids are compared exactly as given; unlike the user id, they don't pass through
    // NormalizeId.
    const std::vector<std::string> entities = Distinct(entity_ids);
    for (const std::string& entity : entities)
      if (!EntityExists(entity)) return Refuse("La entidad no existe");
    // Removes this user's links only, so other users of the same entities keep theirs. An empty
    // list leaves the user with no entity.
    db.sql() << "DELETE FROM qmv_entities_users WHERE user_id = :u", soci::use(user, "u");
    for (const std::string& entity : entities)
      db.sql() << "INSERT INTO qmv_entities_users (user_id, entity_id) VALUES (:u, :e)", soci::use(user, "u"),
          soci::use(entity, "e");
    transaction.Commit();
    return 1;
  });
}
