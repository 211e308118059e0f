/*
 * Runs account administration through qmv_user against a test database: saving edits, deleting,
 * cloud folders and entity lists. The tests are parameterised, and the macro at the end
 * instantiates them. Outcomes are mostly checked outside the object that made the change, by
 * loading a fresh one, trying a sign-in or counting rows with SQL. The helpers and the test body
 * share client_, so a setting made on it, such as the cloud directory, holds for later steps.
 */
#include "CoreTestDatabase.h"

#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmk_sessman.h>
#include <core/users/qmv_user.h>

#include <chrono>

namespace {

class UserAdminTest : public EngineTest {
 protected:
  std::unique_ptr<qmv_user> Create(const std::string& name, const std::string& type = "operator") {
    auto user = std::make_unique<qmv_user>(*client_);
    EXPECT_TRUE(user->create_user(name, name + "@example.org", "Full " + name, name + "-pass", type, 1)) << name;
    return user;
  }

  // A throwaway user makes the result depend on the stored account, not on an identity some test
  // object already holds.
  int SignIn(const std::string& name, const std::string& password) {
    qmv_user user(*client_);
    std::string text;
    return user.qmv_CheckLogin(name, password, text);
  }

  // The statement must name its placeholder :p and yield a row, as the end of the result is not
  // tested. The first column comes back as text, so counts are compared with "0" or "1".
  std::string Count(const std::string& sql, const std::string& param) {
    qmk_recordset rs(*client_);
    rs.add_param("p", param);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    return rs.get_val_string(rs.field_name(0));
  }

  // Reading into a new object keeps values that were set but not saved from satisfying an
  // expectation.
  std::unique_ptr<qmv_user> Reload(const std::string& id) {
    auto user = std::make_unique<qmv_user>(*client_);
    EXPECT_TRUE(user->load_user(id, "", ""));
    return user;
  }

  void Exec(const std::string& statement) { client_->db().Execute(statement); }
};

TEST_P(UserAdminTest, TheSystemAccountIsStoredButNeverSignsInNorCountsAsAnAccount) {
  auto system = Reload(qmv_user::kSystemUserId);
  EXPECT_EQ(system->get_username(), "system");
  EXPECT_EQ(system->get_usrtype(), "system");
  EXPECT_FALSE(system->is_active());
  EXPECT_EQ(SignIn("system", ""), 0);
  // The first administrator was still made on the empty database.
  auto admin = Reload(qmv_user::get_admin_id(*client_));
  EXPECT_EQ(admin->get_username(), "admin");
  EXPECT_TRUE(admin->IsAdministrator());
  // Email and type are acceptable here, which leaves the name as the ground for refusal: "SYSTEM"
  // equals the stored "system" once case is ignored.
  qmv_user taken(*client_);
  EXPECT_FALSE(taken.create_user("SYSTEM", "sys@example.org", "", "pass", "operator", 1));
}

TEST_P(UserAdminTest, SavedChangesReachTheAccountAndANewPasswordRetiresTheOldOne) {
  auto user = Create("editme");
  qmv_user signer(*client_);
  // The session has to exist before the password changes; otherwise the zero count further down
  // would prove nothing.
  ASSERT_TRUE(signer.qmv_SaveSession("remembered-machine-id-0123456789", user->id(), "10.0.0.1", "HOST", "WEB"));
  user->set_fullname("Edit Me");
  user->set_useremail("new@example.org");
  user->set_usrtype("cloud");
  // The setter only stages the password; save_user_changes applies it along with the other fields.
  user->set_newpasswordforsave("fresh-pass");
  ASSERT_TRUE(user->save_user_changes());
  auto stored = Reload(user->id());
  EXPECT_EQ(stored->get_fullname(), "Edit Me");
  EXPECT_EQ(stored->get_useremail(), "new@example.org");
  EXPECT_EQ(stored->get_usrtype(), "cloud");
  EXPECT_EQ(SignIn("editme", "editme-pass"), 0);
  EXPECT_EQ(SignIn("editme", "fresh-pass"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM qmv_machine_sessions WHERE usr_id = :p", user->id()), "0");

  // Without a new password the password stays.
  stored->set_fullname("Again");
  ASSERT_TRUE(stored->save_user_changes());
  EXPECT_EQ(SignIn("editme", "fresh-pass"), 1);
}

TEST_P(UserAdminTest, SavingRefusesAnUnknownTypeAndAnotherAccountsEmail) {
  auto user = Create("typed");
  Create("other");
  struct Case {
    std::string type, email;
    int expected;
  };
  const std::vector<Case> cases = {
      {"superuser", "typed@example.org", 0},
      {"Admin", "typed@example.org", 0},
      {"editor", "OTHER@example.org", 0},
      {"editor", "typed@example.org", 1},
      {"editor", "", 1},
  };
  for (const auto& c : cases) {
    // Each case starts from the stored account, so values refused in one row cannot leak into the
    // next.
    auto loaded = Reload(user->id());
    loaded->set_usrtype(c.type);
    loaded->set_useremail(c.email);
    EXPECT_EQ(loaded->save_user_changes(), c.expected) << c.type << " " << c.email;
  }
  EXPECT_EQ(Reload(user->id())->get_usrtype(), "editor");

  // A type outside the five that is already stored is kept as it is.
  Exec("UPDATE qmv_users SET type = 'system' WHERE name = 'other'");
  qmv_user other(*client_);
  ASSERT_TRUE(other.load_user("", "other", ""));
  other.set_fullname("Still system");
  EXPECT_TRUE(other.save_user_changes());
  EXPECT_EQ(Reload(other.id())->get_usrtype(), "system");
}

TEST_P(UserAdminTest, DeletingRemovesTheAccountWithEverythingItOwnsAndNothingElse) {
  auto victim = Create("victim");
  // The keeper receives the same rows as the victim, so a delete whose condition is too wide shows
  // up as a missing row.
  auto keeper = Create("keeper");
  for (const auto* user : {victim.get(), keeper.get()}) {
    const std::string& id = user->id();
    qmv_user owner(*client_);
    ASSERT_TRUE(owner.load_user(id, "", ""));
    owner.save_param("uservar.x", "1");
    Exec("INSERT INTO qmv_entities_users (user_id, entity_id) VALUES ('" + id + "', 'E1')");
    Exec("INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES ('J1', '" + id + "', 'operator')");
    ASSERT_TRUE(owner.qmv_SaveSession("machine-" + owner.get_username() + "-0123456789abcdef", id, "", "", ""));
    auto now = std::chrono::system_clock::now();
    ASSERT_TRUE(qmk_sessman(*client_).create_session("sid-" + owner.get_username(), id, now, now, "", "", "/"));
  }
  // The id is passed in braces here and without them below; delete_user takes the braced form as
  // the same account.
  ASSERT_TRUE(qmv_user::delete_user(*client_, "{" + victim->id() + "}"));
  const std::vector<std::string> owned = {
      "SELECT COUNT(*) FROM qmv_users WHERE id = :p",
      "SELECT COUNT(*) FROM qmv_user_params WHERE usr_id = :p",
      "SELECT COUNT(*) FROM qmv_entities_users WHERE user_id = :p",
      "SELECT COUNT(*) FROM qmv_job_user_roles WHERE usr_id = :p",
      "SELECT COUNT(*) FROM qmv_machine_sessions WHERE usr_id = :p",
      "SELECT COUNT(*) FROM qmv_session_man WHERE userid = :p",
  };
  for (const auto& sql : owned) {
    EXPECT_EQ(Count(sql, victim->id()), "0") << sql;
    EXPECT_EQ(Count(sql, keeper->id()), "1") << sql;
  }
  EXPECT_FALSE(qmv_user::delete_user(*client_, victim->id()));  // gone already
}

TEST_P(UserAdminTest, TheBuiltInAccountsCannotBeDeleted) {
  // kSystemUserId is wrapped in std::string because the elements of a braced list in a range-for
  // must share one type.
  for (const std::string& id : {qmv_user::get_admin_id(*client_), std::string(qmv_user::kSystemUserId)}) {
    EXPECT_FALSE(qmv_user::delete_user(*client_, id)) << id;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM qmv_users WHERE id = :p", id), "1");
  }
  EXPECT_FALSE(qmv_user::delete_user(*client_, ""));
}

TEST_P(UserAdminTest, ADeleteThatFailsHalfwayLeavesEverything) {
  auto victim = Create("halfway");
  qmv_user owner(*client_);
  ASSERT_TRUE(owner.load_user(victim->id(), "", ""));
  owner.save_param("kept", "1");
  // The last table of the delete is missing: the statements before it are undone.
  Exec("ALTER TABLE qmv_session_man RENAME TO qmv_session_man_away");
  EXPECT_FALSE(qmv_user::delete_user(*client_, victim->id()));
  Exec("ALTER TABLE qmv_session_man_away RENAME TO qmv_session_man");
  // An owned row and the account itself are both counted, since without a rollback either could be
  // gone before the renamed table was reached.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM qmv_user_params WHERE usr_id = :p", victim->id()), "1");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM qmv_users WHERE id = :p", victim->id()), "1");
}

TEST_P(UserAdminTest, CloudUsersHaveAFolderUnderTheCloudDirectory) {
  auto cloud = Create("clouduser", "cloud");
  auto plain = Create("plainuser");
  // The trailing slash is deliberate: the expected path has a single slash before the id, so
  // joining must not double it.
  client_->set_cloud_directory("/srv/cloud/");
  EXPECT_EQ(cloud->cloud_basefs(), "/srv/cloud/" + cloud->id());
  EXPECT_EQ(plain->cloud_basefs(), "");
  client_->set_cloud_directory("");  // read from the system parameter
  std::string root = Count("SELECT value FROM qmv_params WHERE property = :p", "qmv_cloud_directory");
  EXPECT_EQ(cloud->cloud_basefs(), root + "/" + cloud->id());
  const std::string database = cloud->cloud_databaseinstance();
  EXPECT_FALSE(database.empty());
  EXPECT_EQ(database.find("password="), std::string::npos);
}

TEST_P(UserAdminTest, AUsersEntitiesAreItsLinksOrAllWithViewAllEntities) {
  auto linked = Create("linked");
  auto all = Create("seesall");
  // Ids and names sort differently: by name the order is Este, Norte, Sur, hence C3, A1, B2 for
  // the user who sees them all.
  Exec(
      "INSERT INTO varnsys_entities (id, name, description) VALUES ('B2', 'Sur', ''), ('A1', 'Norte', ''), "
      "('C3', 'Este', '')");
  Exec("INSERT INTO qmv_entities_users (user_id, entity_id) VALUES ('" + linked->id() + "', 'A1'), ('" + linked->id() +
       "', 'B2')");
  all->save_param("view_all_entities", "1");
  std::vector<std::string> ids, names;
  // The same vectors serve all three calls and are compared whole, so each call must replace their
  // contents, not append.
  ASSERT_TRUE(qmv_user::get_user_entities_list(*client_, *linked, ids, names));
  EXPECT_EQ(ids, (std::vector<std::string>{"A1", "B2"}));
  EXPECT_EQ(names, (std::vector<std::string>{"Norte", "Sur"}));
  ASSERT_TRUE(qmv_user::get_user_entities_list(*client_, *all, ids, names));
  EXPECT_EQ(ids, (std::vector<std::string>{"C3", "A1", "B2"}));
  // A user that was never loaded gets false, and the ids left from the previous call are cleared.
  qmv_user nobody(*client_);
  EXPECT_FALSE(qmv_user::get_user_entities_list(*client_, nobody, ids, names));
  EXPECT_TRUE(ids.empty());
}

}  // namespace

CORE_INSTANTIATE_ENGINES(UserAdminTest);
