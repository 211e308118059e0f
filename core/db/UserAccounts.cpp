/*
 * Runs the SQL for account lookups, uniqueness checks and inserts on qmv_users. The single-account
 * lookups go through ReadOne, which turns NULL text columns into empty strings. To add an account,
 * a caller opens a write transaction, calls LockAccounts, checks with NameOrEmailTaken and then
 * calls Insert, since Insert itself checks nothing.
 */
#include "UserAccounts.h"

#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/varn_ids.h"

#include <common/GuidString.h>

#include <array>

namespace {

// The column order must match the soci::into list in ReadOne, which fills the fields by position.
constexpr const char* kColumns = "SELECT id, name, email, fullname, type, active, password_hash FROM qmv_users ";

// The condition is joined into the SQL as it stands, so it must be fixed text with one :v; the
// value itself is bound.
std::optional<UserAccount> ReadOne(DbConnection& db, const std::string& where, const std::string& value) {
  UserAccount account;
  int active = 0;
  // Only these three columns may be NULL. SOCI throws when it fetches a NULL into a variable that
  // has no indicator.
  soci::indicator ind_email, ind_fullname, ind_hash;
  db.sql() << kColumns + where, soci::use(value, "v"), soci::into(account.id), soci::into(account.name),
      soci::into(account.email, ind_email), soci::into(account.fullname, ind_fullname), soci::into(account.type),
      soci::into(active), soci::into(account.password_hash, ind_hash);
  if (!db.sql().got_data()) return std::nullopt;
  if (ind_email != soci::i_ok) account.email.clear();
  if (ind_fullname != soci::i_ok) account.fullname.clear();
  if (ind_hash != soci::i_ok) account.password_hash.clear();
  account.active = active != 0;
  return account;
}

}  // namespace

namespace UserAccounts {

bool IsKnownType(std::string_view type) {
  // The comparison is exact, so "Admin" is not a known type.
  static constexpr std::array<std::string_view, 5> types = {"admin", "editor", "indexer", "operator", "cloud"};
  for (auto known : types) {
    if (type == known) return true;
  }
  return false;
}

std::optional<UserAccount> FindById(DbConnection& db, const std::string& id) {
  return ReadOne(db, "WHERE id = :v", varn_canonical_id(id));
}

std::string NameOf(DbConnection& db, const std::string& id) {
  std::optional<UserAccount> account = FindById(db, id);
  return account ? account->name : "";
}

std::optional<UserAccount> FindByName(DbConnection& db, const std::string& name) {
  return ReadOne(db, "WHERE lower(name) = lower(:v)", name);
}

std::optional<UserAccount> FindByNameOrEmail(DbConnection& db, const std::string& text) {
  // A name wins over an address: if the text is one account's name and another's e-mail, the first
  // account is returned. The order by name below keeps the choice stable when several accounts
  // share an address.
  if (auto account = FindByName(db, text)) return account;
  return ReadOne(db, "WHERE lower(email) = lower(:v) ORDER BY name" + db.dialect().Limit(1), text);
}

// An empty e-mail matches nothing, so accounts without an address do not collide. The address is
// bound twice because the statement uses two separate parameter names.
bool NameOrEmailTaken(DbConnection& db, const std::string& name, const std::string& email) {
  long long count = 0;
  db.sql()
      << "SELECT COUNT(*) FROM qmv_users WHERE lower(name) = lower(:n) OR (:e <> '' AND lower(email) = lower(:e2))",
      soci::use(name, "n"), soci::use(email, "e"), soci::use(email, "e2"), soci::into(count);
  return count > 0;
}

bool EmailTakenByOther(DbConnection& db, const std::string& email, const std::string& id) {
  if (email.empty()) return false;
  long long count = 0;
  // The account's own row is left out, so saving it with an unchanged address is not reported as a
  // conflict.
  std::string own = varn_canonical_id(id);
  db.sql() << "SELECT COUNT(*) FROM qmv_users WHERE lower(email) = lower(:e) AND id <> :id", soci::use(email, "e"),
      soci::use(own, "id"), soci::into(count);
  return count > 0;
}

long long Count(DbConnection& db) {
  long long count = 0;
  std::string system = kSystemAccountId;
  db.sql() << "SELECT COUNT(*) FROM qmv_users WHERE id <> :s", soci::use(system, "s"), soci::into(count);
  return count;
}

void LockAccounts(DbConnection& db) {
  std::string lock = db.dialect().AccountsLock();
  // An empty text means the dialect has no statement to run here.
  if (lock.empty()) return;
  int ignored = 0;
  db.sql() << lock, soci::into(ignored);
}

// The id in the given account is not used; the new one is returned. Both time columns get the same
// moment, so a row never updated has equal values.
std::string Insert(DbConnection& db, const UserAccount& account) {
  std::string id = NewGuidString();
  int active = account.active ? 1 : 0;
  std::tm now = NowLocalTm();
  db.sql() << "INSERT INTO qmv_users (id, name, email, fullname, type, active, password_hash, created, updated) "
              "VALUES (:id, :name, :email, :fullname, :type, :active, :hash, :created, :updated)",
      soci::use(id, "id"), soci::use(account.name, "name"), soci::use(account.email, "email"),
      soci::use(account.fullname, "fullname"), soci::use(account.type, "type"), soci::use(active, "active"),
      soci::use(account.password_hash, "hash"), soci::use(now, "created"), soci::use(now, "updated");
  return id;
}

}  // namespace UserAccounts
