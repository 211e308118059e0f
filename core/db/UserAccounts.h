#pragma once
// Rows of qmv_users as the core reads and writes them. Names and e-mail addresses are found
// without regard to case; ids are canonical GUID text.

#include <optional>
#include <string>
#include <string_view>

class DbConnection;

// One account as stored; password_hash is an Argon2id string or empty.
struct UserAccount {
  std::string id;
  std::string name;
  std::string email;
  std::string fullname;
  std::string type;
  bool active = true;
  std::string password_hash;
};

namespace UserAccounts {

// The built-in system account (a schema step stores it): no password, never signs in, and no
// list of users shows it.
inline constexpr const char* kSystemAccountId = "B0310927-3E88-43A0-840B-B24E7ADE8C47";

// "admin", "editor", "indexer", "operator", "cloud".
bool IsKnownType(std::string_view type);
std::optional<UserAccount> FindById(DbConnection& db, const std::string& id);
// The name of the account with the id; empty when there is none.
std::string NameOf(DbConnection& db, const std::string& id);
std::optional<UserAccount> FindByName(DbConnection& db, const std::string& name);
std::optional<UserAccount> FindByNameOrEmail(DbConnection& db, const std::string& text);
bool NameOrEmailTaken(DbConnection& db, const std::string& name, const std::string& email);
// True when an account other than `id` has the e-mail address (letter case ignored).
bool EmailTakenByOther(DbConnection& db, const std::string& email, const std::string& id);
// Accounts other than the system account.
long long Count(DbConnection& db);
// Inside a write transaction: waits until no other writer of accounts is between its checks
// and its write, so that two of them cannot store the same name or e-mail address.
void LockAccounts(DbConnection& db);
// Stores a new account under a new id (returned); the hash is stored as given.
std::string Insert(DbConnection& db, const UserAccount& account);

}  // namespace UserAccounts
