// qmv_user: what the administration screens change of an account, its deletion, the cloud
// user's places and the user's entities.

#include "../db/UserAccounts.h"
#include "CoreFirstStart.h"
#include "CoreSecrets.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/DbTransaction.h"
#include "db/qmk_db.h"
#include "db/varn_ids.h"
#include "log/CoreLog.h"
#include "qmv_user.h"

#include <array>

namespace {

constexpr size_t kMaxFieldLength = 255;

// Rows that belong to one account besides its own, by table and the column naming the user.
struct OwnedRows {
  // Table and column names cannot be bound as parameters, so delete_user joins them into the SQL
  // text. They must stay literals written in this file.
  const char* table;
  const char* column;
};
// A new table that holds rows of a user needs an entry here, or delete_user leaves those rows
// behind. The activity log is not listed, so its entries outlive the account.
constexpr std::array<OwnedRows, 5> kOwnedRows = {{
    {"qmv_user_params", "usr_id"},
    {"qmv_entities_users", "user_id"},
    {"qmv_job_user_roles", "usr_id"},
    {"qmv_machine_sessions", "usr_id"},
    {"qmv_session_man", "userid"},
}};

// The type stored for the account, for a change of type to be checked against.
std::string StoredType(DbConnection& db, const std::string& id) {
  auto account = UserAccounts::FindById(db, id);
  // Empty when the account is gone. An empty type would then pass the comparison in
  // save_user_changes, but its UPDATE matches no row and the save still returns 0.
  return account ? account->type : std::string();
}

}  // namespace

// Hashes a pending password first, then checks and writes everything under the account lock in one
// transaction. A refusal returns before Commit, so neither the profile nor the password is changed
// by half.
int qmv_user::save_user_changes() {
  if (id_.empty() || email_.size() > kMaxFieldLength || fullname_.size() > kMaxFieldLength) return 0;
  return CoreGuard("qmv_user::save_user_changes", [&] {
    DbLease db = client_.db();
    std::optional<std::string> hash;
    if (!new_password_.empty()) {
      hash = CoreSecrets::HashPassword(new_password_);
      if (!hash) return 0;
    }
    DbTransaction transaction(db);
    UserAccounts::LockAccounts(*db);
    // A type outside the five is kept only as it was stored; none is written anew.
    if (!UserAccounts::IsKnownType(type_) && type_ != StoredType(*db, id_)) return 0;
    // Leaves out the account's own id, so saving with an unchanged address is not refused.
    if (UserAccounts::EmailTakenByOther(*db, email_, id_)) return 0;
    std::tm now = NowLocalTm();
    soci::statement update = (db.sql().prepare << "UPDATE qmv_users SET fullname = :f, email = :e, type = :t, "
                                                  "updated = :u WHERE id = :id",
                              soci::use(fullname_, "f"), soci::use(email_, "e"), soci::use(type_, "t"),
                              soci::use(now, "u"), soci::use(id_, "id"));
    update.execute(true);
    // The account was deleted after this object loaded it.
    if (update.get_affected_rows() != 1) return 0;
    if (hash) {
      db.sql() << "UPDATE qmv_users SET password_hash = :h WHERE id = :id", soci::use(*hash, "h"), soci::use(id_, "id");
      // Remembered sign-ins were made with the old password.
      db.sql() << "DELETE FROM qmv_machine_sessions WHERE usr_id = :id", soci::use(id_, "id");
    }
    transaction.Commit();
    // Cleared only after the commit: a failed save keeps the pending password for another try, and
    // a later save does not set it again.
    new_password_.clear();
    return 1;
  });
}

std::string qmv_user::get_admin_id(varn_client& client) {
  std::string id;
  CoreGuard("qmv_user::get_admin_id", [&] {
    auto account = UserAccounts::FindByName(*client.db(), CoreFirstStart::kAdminName);
    if (account) id = account->id;
    return account ? 1 : 0;
  });
  return id;
}

int qmv_user::delete_user(varn_client& client, const std::string& uid) {
  // Canonical form comes first, because the comparisons below are plain text: an id written with
  // braces would not equal the system user's id.
  std::string id = varn_canonical_id(uid);
  if (id.empty() || id == kSystemUserId || id == get_admin_id(client)) return 0;
  return CoreGuard("qmv_user::delete_user", [&] {
    DbLease db = client.db();
    DbTransaction transaction(db);
    for (const OwnedRows& rows : kOwnedRows)
      db.sql() << std::string("DELETE FROM ") + rows.table + " WHERE " + rows.column + " = :id", soci::use(id, "id");
    soci::statement remove = (db.sql().prepare << "DELETE FROM qmv_users WHERE id = :id", soci::use(id, "id"));
    remove.execute(true);
    // When there is no such account, returning without Commit also undoes the deletions from the
    // owned tables.
    if (remove.get_affected_rows() != 1) return 0;
    transaction.Commit();
    return 1;
  });
}

// The client's own directory setting wins over the stored parameter, and with neither the result
// is empty. Only the path is put together; no folder is created.
std::string qmv_user::cloud_basefs() const {
  if (!is_cloud() || id_.empty()) return "";
  std::string root = client_.cloud_directory();
  if (root.empty()) qmk_db(client_).qmv_sys_get_param(CoreFirstStart::kCloudDirectoryParam, root, "");
  if (root.empty()) return "";
  // Adds the separator only where it is missing: "/data/cloud" and "/data/cloud/" both give
  // "/data/cloud/42" for id 42.
  if (root.back() != '/') root += '/';
  return root + id_;
}

std::string qmv_user::cloud_databaseinstance() const {
  // Tested first, so that no connection is leased from a client that has none.
  if (!client_.IsQMVConnected()) return "";
  return client_.db().settings().Describe();
}

int qmv_user::get_user_entities_list(varn_client& client, const qmv_user& user, std::vector<std::string>& ids,
                                     std::vector<std::string>& names) {
  ids.clear();
  names.clear();
  if (!user.IsValid()) return 0;
  return CoreGuard("qmv_user::get_user_entities_list", [&] {
    DbLease db = client.db();
    // The two conditions are joined by OR on a single table, so an entity that meets both is still
    // listed once. Ordering by id after name keeps entities of the same name in a steady order.
    soci::rowset<soci::row> rows =
        (db.sql().prepare
             << "SELECT id, name FROM varnsys_entities WHERE EXISTS (SELECT 1 FROM qmv_user_params WHERE usr_id = :u "
                "AND property = 'view_all_entities' AND value = '1') OR id IN (SELECT entity_id FROM "
                "qmv_entities_users WHERE user_id = :u2) ORDER BY name, id",
         soci::use(user.id(), "u"), soci::use(user.id(), "u2"));
    for (const soci::row& row : rows) {
      ids.push_back(row.get<std::string>(0));
      // A NULL name is read as empty, so that both lists keep the same length.
      names.push_back(row.get<std::string>(1, std::string()));
    }
    return 1;
  });
}
