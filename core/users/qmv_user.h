#pragma once
// A user of the system as a session holds it: empty until sign-in or load, then that account
// with its type and role tests, per-user parameters ("uservar." ones included), remembered
// machine sessions and the activity log. Calls return nonzero for success.

#include "../db/UserAccounts.h"

#include <chrono>
#include <string>
#include <vector>

class qmk_batch_entry;
class varn_client;

class qmv_user {
 public:
  explicit qmv_user(varn_client& client);

  // The acting user of what the batch servers do on their own; no account signs in with it.
  static constexpr const char* kSystemUserId = UserAccounts::kSystemAccountId;
  // Makes this object (and the client's current user) the system user; nonzero.
  int set_system_user(varn_client& client);

  int IsValid() const { return id_.empty() ? 0 : 1; }
  const std::string& id() const { return id_; }
  const std::string& get_username() const { return name_; }
  const std::string& get_useremail() const { return email_; }
  const std::string& get_fullname() const { return fullname_; }
  // "admin", "editor", "indexer", "operator" or "cloud".
  const std::string& get_usrtype() const { return type_; }
  int IsAdministrator() const { return type_ == "admin" ? 1 : 0; }
  int IsEditor() const { return type_ == "editor" ? 1 : 0; }
  int IsIndexer() const { return type_ == "indexer" ? 1 : 0; }
  int IsOperator() const { return type_ == "operator" ? 1 : 0; }
  int is_cloud() const { return type_ == "cloud" ? 1 : 0; }
  // Nonzero for an account that may sign in (activated, not disabled). load_user also loads
  // inactive accounts, so callers that sign a user in through it test this first.
  int is_active() const { return active_ ? 1 : 0; }

  // Checks name and password; on success this object becomes that account. Refuses unknown,
  // inactive and password-less accounts with the same text and in about the same time.
  int qmv_CheckLogin(const std::string& user, const std::string& password, std::string& text);
  // Nonzero when the machine has a remembered sign-in of an active account, which this
  // object then holds.
  int qmv_CheckSession(const std::string& machineid);
  int qmv_SaveSession(const std::string& machineid, const std::string& uid, const std::string& ip,
                      const std::string& computer, const std::string& channel);
  int qmv_CloseSession(const std::string& machineid);
  // How long a remembered sign-in lasts from its creation: the machine-id cookie's life.
  static constexpr std::chrono::seconds kSessionLifetime{300000};
  void set_session_lifetime(std::chrono::seconds lifetime) { session_lifetime_ = lifetime; }

  // By id when `id` is given, else by user name or e-mail address (`name_or_email`), else by
  // e-mail address (`email`). Nonzero when found; this object then holds the account.
  int load_user(const std::string& id, const std::string& name_or_email, const std::string& email);
  // Nonzero when the name or the e-mail address belongs to an account.
  int check_user_exists(const std::string& name, const std::string& email);
  // `active` 0 makes an account that cannot sign in before activate_user_account.
  int create_user(const std::string& name, const std::string& email, const std::string& fullname,
                  const std::string& password, const std::string& type, int active);
  int activate_user_account(const std::string& uid);

  // Changes of this object only, written by save_user_changes.
  void set_fullname(const std::string& fullname) { fullname_ = fullname; }
  void set_useremail(const std::string& email) { email_ = email; }
  void set_usrtype(const std::string& type) { type_ = type; }
  // Kept in memory until save_user_changes hashes it; never stored in the clear.
  void set_newpasswordforsave(const std::string& password) { new_password_ = password; }
  // Writes full name, e-mail, type and (when set) the new password of this account. Refuses
  // an unknown type that differs from the stored one and an e-mail of another account. A
  // new password also ends the account's remembered sign-ins.
  int save_user_changes();
  // The id of the built-in administrator "admin", empty when there is none.
  static std::string get_admin_id(varn_client& client);
  // Deletes the account with its parameters, entity links, job roles, remembered sign-ins
  // and live-session rows in one transaction. Refuses the built-in administrator and the
  // system account; nonzero when the account was deleted.
  static int delete_user(varn_client& client, const std::string& uid);
  // A cloud user's own folder, "<qmv_cloud_directory>/<id>"; empty for other users.
  std::string cloud_basefs() const;
  // Where the user's data lives: cloud users share the station's database, described here
  // without its password.
  std::string cloud_databaseinstance() const;
  // The user's entities, in name order: two parallel lists of ids and names. All entities
  // for a user whose "view_all_entities" is "1". Nonzero when read.
  static int get_user_entities_list(varn_client& client, const qmv_user& user, std::vector<std::string>& ids,
                                    std::vector<std::string>& names);
  int change_user_password(const std::string& uid, const std::string& password);

  // Per-user parameters of this user: the stored text, else the default (result 0).
  int get_param(const std::string& name, std::string& value, const std::string& default_value);
  std::string get_param_value(const std::string& name, const std::string& default_value);
  int save_param(const std::string& name, const std::string& value);
  // Several parameters of this user at once, in one transaction: all are stored or none.
  // Refuses an empty name; nonzero when stored.
  int save_params(const std::vector<std::pair<std::string, std::string>>& params);
  int set_param(const std::string& name, const std::string& value) { return save_param(name, value); }

  // Jobs the user works with, in name order: "name@id" (id without braces) and the job's
  // description. A role limits the list to the jobs where the user has that role;
  // administrators get every job when no role is given.
  static int get_user_job_list(varn_client& client, const qmv_user& user, const std::string& role,
                               std::vector<std::string>& jobs, std::vector<std::string>& descriptions);
  static std::string get_user_name(varn_client& client, const std::string& uid);
  // The names of the active users that hold `role` (a stored role key such as
  // "cancreatebatches") on the job, in name order. Nonzero when read.
  static int get_job_user_list(varn_client& client, const std::string& job_id, const std::string& role,
                               std::vector<std::string>& names);

  // Gives the user the role (a `varn_sys_rolname` key) on the job; nonzero when the role was
  // added, 0 when the user already holds it, the role is empty or the database fails.
  int add_job_rol_to_user(varn_client& client, const std::string& job_id, const std::string& uid,
                          const std::string& role);
  // Takes the role from the user on the job; nonzero when a role was removed.
  int remove_job_rol_to_user(varn_client& client, const std::string& job_id, const std::string& uid,
                             const std::string& role);

  // Batches waiting for the user in a role (a `varn_sys_rolname` key), in the jobs where the
  // user holds that role, oldest status change first: "preclass" the batches in "pre_class",
  // "postclass" in "post_class", "index" in "processed", "template_cfg" those in "processed"
  // with documents to configure, "approval" in "ready_to_approval"; "cancreatebatches" none.
  // 0 for any other role or when the database fails.
  static int get_batch_list_by_user_role(varn_client& client, const qmv_user& user, const std::string& role,
                                         std::vector<qmk_batch_entry>& list);
  // The batches being processed ("in_process") in the jobs where the user holds any role.
  static int get_user_batch_in_process_list(varn_client& client, const qmv_user& user,
                                            std::vector<qmk_batch_entry>& list);
  // The batches at the export stage ("ready_to_export", "exported", "export_error_status") in
  // the jobs where the user holds any role.
  static int get_user_batch_in_export_list(varn_client& client, const qmv_user& user,
                                           std::vector<qmk_batch_entry>& list);
  // The newest `count` batches (by creation) of the job `job_id` ("*": of every job) among
  // the jobs where the user holds `role` (administrators: every job), newest first.
  static int get_user_batch_list(varn_client& client, const qmv_user& user, const std::string& role,
                                 const std::string& job_id, std::vector<qmk_batch_entry>& list, int count);
  // One row of the activity log, dated now.
  static int log_user_activity(varn_client& client, const std::string& uid, const std::string& activity,
                               const std::string& description, int code, const std::string& objid,
                               const std::string& objtype, double seconds);

 private:
  void Become(const UserAccount& account);
  void Clear();

  varn_client& client_;
  std::string id_;
  std::string name_;
  std::string email_;
  std::string fullname_;
  std::string type_;
  bool active_ = false;
  std::string new_password_;
  std::chrono::seconds session_lifetime_ = kSessionLifetime;
};
