/*
 * Signs users in, loads and creates their accounts, and keeps their parameters, job roles and
 * activity log. An object starts with an empty id; a successful login, remembered session, load or
 * creation copies the account into it through Become, and a refused call leaves it as it was. The
 * parameter methods then work on that id and return 0 while it is empty, whereas the static
 * methods and those taking a uid act on the ids they are given. Machine ids reach the database
 * only as SHA-256 hashes, so saving, checking and closing a session must hash them the same way.
 */
#include "qmv_user.h"

#include "../db/UserAccounts.h"
#include "CoreSecrets.h"
#include "client/varn_client.h"
#include "db/DbConnection.h"
#include "db/DbTime.h"
#include "db/DbTransaction.h"
#include "db/qmk_recordset.h"
#include "db/varn_ids.h"
#include "log/CoreLog.h"

namespace {

constexpr const char* kInvalidLogin = "Invalid user name or password";
// Counted in bytes, not characters, so a UTF-8 name with accented letters reaches the limit
// sooner. 255 bytes pass and 256 are refused.
constexpr size_t kMaxNameLength = 255;

bool IsUsableName(const std::string& name) { return !name.empty() && name.size() <= kMaxNameLength; }

}  // namespace

qmv_user::qmv_user(varn_client& client) : client_(client) {}

// Takes over the account's fields but not its password hash, which stays out of the object. The
// session lifetime is a setting of the object rather than of the account, so it is left alone.
void qmv_user::Become(const UserAccount& account) {
  id_ = account.id;
  name_ = account.name;
  email_ = account.email;
  fullname_ = account.fullname;
  type_ = account.type;
  active_ = account.active;
}

void qmv_user::Clear() { Become(UserAccount{}); }

// Builds the account in memory without reading a row. Its "admin" type makes IsAdministrator true,
// so get_user_job_list gives it every job when no role is named. The client's current user is set
// as well, so that both name the same acting user.
int qmv_user::set_system_user(varn_client& client) {
  UserAccount system;
  system.id = kSystemUserId;
  system.name = "system";
  system.type = "admin";
  system.active = false;  // never signs in
  Become(system);
  client.set_current_user_id(kSystemUserId);
  return 1;
}

int qmv_user::qmv_CheckLogin(const std::string& user, const std::string& password, std::string& text) {
  // Set before any database work, so a failing lookup also leaves the refusal text; only a
  // successful login clears it.
  text = kInvalidLogin;
  return CoreGuard("qmv_user::qmv_CheckLogin", [&] {
    auto account = UserAccounts::FindByName(*client_.db(), user);
    if (!account || !account->active || account->password_hash.empty()) {
      // Spends the effort of a password check although there is no hash to check. Without it, a
      // quick answer would reveal which names have no usable account.
      CoreSecrets::VerifyAgainstDummy(password);
      return 0;
    }
    if (!CoreSecrets::VerifyPassword(account->password_hash, password)) return 0;
    Become(*account);
    text.clear();
    return 1;
  });
}

// Looks the machine up by the hash of its id, after expired rows are gone, then loads the account
// behind it. The account's active flag is read anew each time, so disabling an account also stops
// its remembered sign-ins.
int qmv_user::qmv_CheckSession(const std::string& machineid) {
  if (machineid.empty()) return 0;
  return CoreGuard("qmv_user::qmv_CheckSession", [&] {
    DbLease db = client_.db();
    std::string uid;
    std::string hash = CoreSecrets::Sha256Hex(machineid);
    // The machine id is a bearer credential: it signs in no longer than its cookie lives.
    std::tm oldest = ToLocalTm(std::chrono::system_clock::now() - session_lifetime_);
    // Sweeps the expired rows of all machines and must run before the SELECT, or an expired row
    // could still match. With the default of 300000 seconds, 83 hours and 20 minutes, a row
    // created 84 hours ago goes.
    db.sql() << "DELETE FROM qmv_machine_sessions WHERE created < :o", soci::use(oldest, "o");
    db.sql() << "SELECT usr_id FROM qmv_machine_sessions WHERE machine_hash = :h", soci::use(hash, "h"),
        soci::into(uid);
    if (!db.sql().got_data()) return 0;
    auto account = UserAccounts::FindById(*db, uid);
    if (!account || !account->active) return 0;
    std::tm now = NowLocalTm();
    // Only last_used moves. The expiry compares created, so using a session does not prolong it.
    db.sql() << "UPDATE qmv_machine_sessions SET last_used = :t WHERE machine_hash = :h", soci::use(now, "t"),
        soci::use(hash, "h");
    Become(*account);
    return 1;
  });
}

int qmv_user::qmv_SaveSession(const std::string& machineid, const std::string& uid, const std::string& ip,
                              const std::string& computer, const std::string& channel) {
  if (machineid.empty() || uid.empty()) return 0;
  return CoreGuard("qmv_user::qmv_SaveSession", [&] {
    DbLease db = client_.db();
    std::string hash = CoreSecrets::Sha256Hex(machineid);
    std::string user = varn_canonical_id(uid);
    std::tm now = NowLocalTm();
    // Keyed by the hash alone, so a machine remembers one user at a time: a new sign-in replaces
    // the earlier user and restarts the lifetime, because created is written again.
    db.sql() << db.dialect().Upsert("qmv_machine_sessions", {"machine_hash"},
                                    {"usr_id", "ip", "computer", "channel", "created", "last_used"}),
        soci::use(hash, "machine_hash"), soci::use(user, "usr_id"), soci::use(ip, "ip"),
        soci::use(computer, "computer"), soci::use(channel, "channel"), soci::use(now, "created"),
        soci::use(now, "last_used");
    return 1;
  });
}

// Closing a session that is not stored also returns 1; the result says that the statement ran, not
// that a row was there.
int qmv_user::qmv_CloseSession(const std::string& machineid) {
  return CoreGuard("qmv_user::qmv_CloseSession", [&] {
    std::string hash = CoreSecrets::Sha256Hex(machineid);
    client_.db().sql() << "DELETE FROM qmv_machine_sessions WHERE machine_hash = :h", soci::use(hash, "h");
    return 1;
  });
}

int qmv_user::load_user(const std::string& id, const std::string& name_or_email, const std::string& email) {
  return CoreGuard("qmv_user::load_user", [&] {
    DbLease db = client_.db();
    std::optional<UserAccount> account;
    // The first text that is not empty decides, with no fallback: an unknown id gives 0 even when
    // a name that exists is passed along. Three empty texts find nothing.
    if (!id.empty())
      account = UserAccounts::FindById(*db, id);
    else if (!name_or_email.empty())
      account = UserAccounts::FindByNameOrEmail(*db, name_or_email);
    else if (!email.empty())
      account = UserAccounts::FindByNameOrEmail(*db, email);
    if (!account) return 0;
    Become(*account);
    return 1;
  });
}

int qmv_user::check_user_exists(const std::string& name, const std::string& email) {
  return CoreGuard("qmv_user::check_user_exists",
                   [&] { return UserAccounts::NameOrEmailTaken(*client_.db(), name, email) ? 1 : 0; });
}

int qmv_user::create_user(const std::string& name, const std::string& email, const std::string& fullname,
                          const std::string& password, const std::string& type, int active) {
  // The e-mail may be empty, as only its length is limited here; name, password and a known type
  // are required.
  if (!IsUsableName(name) || email.size() > kMaxNameLength || password.empty() || !UserAccounts::IsKnownType(type))
    return 0;
  return CoreGuard("qmv_user::create_user", [&] {
    DbLease db = client_.db();
    // Hashed before the transaction starts, so the account lock is not held during that work.
    auto hash = CoreSecrets::HashPassword(password);
    if (!hash) return 0;
    DbTransaction transaction(db);
    // The lock must come before the check: otherwise two calls creating "ana" at once could both
    // find the name free and both insert it.
    UserAccounts::LockAccounts(*db);
    if (UserAccounts::NameOrEmailTaken(*db, name, email)) return 0;
    // The id stays empty until Insert returns the new one on the next line.
    UserAccount account{"", name, email, fullname, type, active != 0, *hash};
    account.id = UserAccounts::Insert(*db, account);
    transaction.Commit();
    // Only after the commit, so the object does not take on an account that was not stored.
    Become(account);
    return 1;
  });
}

int qmv_user::activate_user_account(const std::string& uid) {
  return CoreGuard("qmv_user::activate_user_account", [&] {
    std::string id = varn_canonical_id(uid);
    std::tm now = NowLocalTm();
    DbLease db = client_.db();
    soci::statement update = (db.sql().prepare << "UPDATE qmv_users SET active = 1, updated = :t WHERE id = :id",
                              soci::use(now, "t"), soci::use(id, "id"));
    update.execute(true);
    // The WHERE clause tests the id alone, so activating an account that is already active also
    // returns 1; 0 means that no such account exists or that the call failed.
    return update.get_affected_rows() == 1 ? 1 : 0;
  });
}

// Works on the account named by uid, which need not be the one this object holds, and leaves the
// object's own fields untouched.
int qmv_user::change_user_password(const std::string& uid, const std::string& password) {
  if (password.empty()) return 0;
  return CoreGuard("qmv_user::change_user_password", [&] {
    auto hash = CoreSecrets::HashPassword(password);
    if (!hash) return 0;
    std::string id = varn_canonical_id(uid);
    std::tm now = NowLocalTm();
    DbLease db = client_.db();
    soci::statement update =
        (db.sql().prepare << "UPDATE qmv_users SET password_hash = :h, updated = :t WHERE id = :id",
         soci::use(*hash, "h"), soci::use(now, "t"), soci::use(id, "id"));
    update.execute(true);
    return update.get_affected_rows() == 1 ? 1 : 0;
  });
}

int qmv_user::get_param(const std::string& name, std::string& value, const std::string& default_value) {
  // Set first, so that every way out, a database failure included, leaves the caller with a usable
  // value.
  value = default_value;
  if (id_.empty()) return 0;
  return CoreGuard("qmv_user::get_param", [&] {
    std::string stored;
    soci::indicator indicator = soci::i_null;
    DbLease db = client_.db();
    db.sql() << "SELECT value FROM qmv_user_params WHERE usr_id = :u AND property = :p", soci::use(id_, "u"),
        soci::use(name, "p"), soci::into(stored, indicator);
    // A stored NULL counts as not set and yields the default, while a stored empty text is
    // returned as it is, with 1.
    if (!db.sql().got_data() || indicator != soci::i_ok) return 0;
    value = stored;
    return 1;
  });
}

// Drops the result of get_param, so a caller cannot tell a stored text from an equal default; use
// get_param where that matters.
std::string qmv_user::get_param_value(const std::string& name, const std::string& default_value) {
  std::string value;
  get_param(name, value, default_value);
  return value;
}

int qmv_user::save_param(const std::string& name, const std::string& value) {
  if (id_.empty() || name.empty()) return 0;
  return CoreGuard("qmv_user::save_param", [&] {
    DbLease db = client_.db();
    db.sql() << db.dialect().Upsert("qmv_user_params", {"usr_id", "property"}, {"value"}), soci::use(id_, "usr_id"),
        soci::use(name, "property"), soci::use(value, "value");
    return 1;
  });
}

int qmv_user::save_params(const std::vector<std::pair<std::string, std::string>>& params) {
  if (id_.empty()) return 0;
  // All names are checked before the first write, so one empty name refuses the whole list.
  for (const auto& param : params)
    if (param.first.empty()) return 0;
  return CoreGuard("qmv_user::save_params", [&] {
    DbLease db = client_.db();
    DbTransaction transaction(db);
    const std::string upsert = db.dialect().Upsert("qmv_user_params", {"usr_id", "property"}, {"value"});
    // Written in list order, so a name given twice keeps its last value: "a" = "1" followed by "a"
    // = "2" stores "2". An empty list writes nothing and returns 1.
    for (const auto& [name, value] : params)
      db.sql() << upsert, soci::use(id_, "usr_id"), soci::use(name, "property"), soci::use(value, "value");
    transaction.Commit();
    return 1;
  });
}

int qmv_user::get_user_job_list(varn_client& client, const qmv_user& user, const std::string& role,
                                std::vector<std::string>& jobs, std::vector<std::string>& descriptions) {
  jobs.clear();
  descriptions.clear();
  if (!user.IsValid()) return 0;
  return CoreGuard("qmv_user::get_user_job_list", [&] {
    // The flag is "1" only for an administrator who names no role. An administrator asking for the
    // role "index" gets "0" and sees just the jobs where that role was given to them.
    std::string all = role.empty() && user.IsAdministrator() ? "1" : "0";
    DbLease db = client.db();
    // SOCI binds by reference and the rows are fetched during the loop, so the bound texts must
    // live until the loop ends. The role is bound twice, once for the empty test and once for the
    // comparison.
    soci::rowset<soci::row> rows =
        (db.sql().prepare << "SELECT job_name, id_job, job_description FROM qmv_jobs WHERE :all = '1' OR "
                             "id_job IN (SELECT job_id FROM qmv_job_user_roles WHERE usr_id = :u AND "
                             "(:r = '' OR role = :r2)) ORDER BY job_name",
         soci::use(all, "all"), soci::use(user.id(), "u"), soci::use(role, "r"), soci::use(role, "r2"));
    for (const soci::row& row : rows) {
      // The two lists grow together, so the same index names one job: "scans" with id {7f} becomes
      // "scans@7f". A NULL description is read as empty to keep them aligned.
      jobs.push_back(row.get<std::string>(0) + "@" + varn_canonical_id(row.get<std::string>(1)));
      descriptions.push_back(row.get<std::string>(2, std::string()));
    }
    return 1;
  });
}

int qmv_user::get_job_user_list(varn_client& client, const std::string& job_id, const std::string& role,
                                std::vector<std::string>& names) {
  names.clear();
  return CoreGuard("qmv_user::get_job_user_list", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("job", job_id);
    rs.add_param("role", role);
    // A failed select is reported by the return value, so it is turned into an exception for
    // CoreGuard to handle like other database errors. An empty list with result 1 thus means that
    // nobody holds the role.
    if (!rs.do_select("SELECT u.name AS name FROM qmv_users u JOIN qmv_job_user_roles r ON r.usr_id = u.id "
                      "WHERE r.job_id = :job AND r.role = :role AND u.active = 1 ORDER BY u.name"))
      throw std::runtime_error(rs.last_error());
    for (; !rs.is_eof(); rs.move_next()) names.push_back(rs.get_val_string("name"));
    return 1;
  });
}

int qmv_user::add_job_rol_to_user(varn_client& client, const std::string& job_id, const std::string& uid,
                                  const std::string& role) {
  if (role.empty()) return 0;
  return CoreGuard("qmv_user::add_job_rol_to_user", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("job", job_id);
    rs.add_param_id("usr", uid);
    rs.add_param("role", role);
    // A role already held hits the conflict clause, inserts no row and gives 0, so repeating the
    // call does no harm.
    return rs.execute_or_throw(
               "INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES (:job, :usr, :role) "
               "ON CONFLICT (job_id, usr_id, role) DO NOTHING") == 1
               ? 1
               : 0;
  });
}

int qmv_user::remove_job_rol_to_user(varn_client& client, const std::string& job_id, const std::string& uid,
                                     const std::string& role) {
  return CoreGuard("qmv_user::remove_job_rol_to_user", [&] {
    qmk_recordset rs(client);
    rs.add_param_id("job", job_id);
    rs.add_param_id("usr", uid);
    rs.add_param("role", role);
    return rs.execute_or_throw(
               "DELETE FROM qmv_job_user_roles WHERE job_id = :job AND usr_id = :usr AND role = :role") > 0
               ? 1
               : 0;
  });
}

std::string qmv_user::get_user_name(varn_client& client, const std::string& uid) {
  std::string name;
  // The guard's result is dropped: a failed lookup returns an empty name, and callers that only
  // display it need no error handling.
  CoreGuard("qmv_user::get_user_name", [&] {
    name = UserAccounts::NameOf(*client.db(), uid);
    return 1;
  });
  return name;
}

int qmv_user::log_user_activity(varn_client& client, const std::string& uid, const std::string& activity,
                                const std::string& description, int code, const std::string& objid,
                                const std::string& objtype, double seconds) {
  return CoreGuard("qmv_user::log_user_activity", [&] {
    // Both ids are stored in canonical form, so entries for one user or object match however the
    // caller wrote the id.
    std::string user = varn_canonical_id(uid);
    std::string object = varn_canonical_id(objid);
    std::tm now = NowLocalTm();
    client.db().sql() << "INSERT INTO qmv_user_activity (logdate, id_usr, activity, Description, code, seconds, "
                         "to_obj_id, to_obj_type) VALUES (:d, :u, :a, :t, :c, :s, :o, :k)",
        soci::use(now, "d"), soci::use(user, "u"), soci::use(activity, "a"), soci::use(description, "t"),
        soci::use(code, "c"), soci::use(seconds, "s"), soci::use(object, "o"), soci::use(objtype, "k");
    return 1;
  });
}
