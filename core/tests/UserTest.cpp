/*
 * Checks accounts as qmv_user stores and reads them: signing in, creating, loading, passwords,
 * remembered machines, parameters, the activity log and job roles. Create makes an account, while
 * SignIn and Query look at the stored result through fresh objects on the shared client_. Several
 * tests walk a table of cases, with SCOPED_TRACE naming the row that failed. The texts of kHostile
 * and kLongText pass through names, passwords, values and log entries, and must either match
 * nothing or come back unchanged.
 */
#include "CoreTestDatabase.h"

#include <core/db/DbConnection.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>

namespace {

// Long enough to show truncation: sign-in must refuse it as name or password, while parameters and
// the log must return it whole.
const std::string kLongText(100000, 'y');
// Quotes, a statement end, the LIKE wildcards % and _, pipes and non-ASCII letters. The entries
// also serve as account names, so a new one must differ from the rest by more than case.
const std::vector<std::string> kHostile = {
    "o'brien", "'; DELETE FROM qmv_users; --", "a\" OR \"1\"=\"1", "%", "_", "x|y|z", "Ñandú ☃"};

class UserTest : public EngineTest {
 protected:
  // A new account and a user object holding it.
  std::unique_ptr<qmv_user> Create(const std::string& name, const std::string& password,
                                   const std::string& type = "operator", int active = 1,
                                   const std::string& email = "") {
    // With no email given, the name supplies one, so accounts made with the defaults do not
    // collide on it. The object is returned even if creation failed.
    auto user = std::make_unique<qmv_user>(*client_);
    EXPECT_TRUE(
        user->create_user(name, email.empty() ? name + "@example.org" : email, "Full " + name, password, type, active))
        << name;
    return user;
  }

  int SignIn(const std::string& name, const std::string& password) {
    qmv_user user(*client_);
    std::string text;
    return user.qmv_CheckLogin(name, password, text);
  }

  std::string Query(const std::string& sql, const std::string& param = "") {
    qmk_recordset rs(*client_);
    if (!param.empty()) rs.add_param("p", param);
    EXPECT_TRUE(rs.do_select(sql)) << rs.last_error();
    return rs.is_eof() ? "<none>" : rs.get_val_string(rs.field_name(0));
  }
};

TEST_P(UserTest, SignInAcceptsOnlyTheRightPasswordOfAnActiveAccount) {
  Create("maria", "correct horse");
  // The password tried for this account is the right one, so its refusal must come from the
  // inactive flag.
  Create("pending", "pending-pass", "cloud", 0);
  struct Case {
    std::string user, password;
    int expected;
  };
  // Names ignore case but passwords do not, and a trailing space in a password counts. The email
  // is not accepted in place of the name here, although load_user does accept it.
  const std::vector<Case> cases = {
      {"maria", "correct horse", 1},
      {"MARIA", "correct horse", 1},
      {"maria", "Correct horse", 0},
      {"maria", "", 0},
      {"maria", "correct horse ", 0},
      {"nobody", "correct horse", 0},
      {"", "", 0},
      {"pending", "pending-pass", 0},
      {"maria", kLongText, 0},
      {kLongText, "correct horse", 0},
      {"maria@example.org", "correct horse", 0},
  };
  for (const auto& c : cases) {
    // Both texts are cut to 20 characters, or kLongText would flood the failure message.
    SCOPED_TRACE(c.user.substr(0, 20) + " / " + c.password.substr(0, 20));
    EXPECT_EQ(SignIn(c.user, c.password), c.expected);
  }
  // Each text is tried as an unknown account and as a password for maria, so neither value may
  // change the meaning of the lookup.
  for (const auto& text : kHostile) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SignIn(text, text), 0);
    EXPECT_EQ(SignIn("maria", text), 0);
  }
}

TEST_P(UserTest, ASuccessfulSignInReplacesTheIdentityAndAFailedOneKeepsIt) {
  auto created = Create("editor1", "editor-pass", "editor");
  qmv_user user(*client_);
  std::string text;
  EXPECT_FALSE(user.IsValid());
  ASSERT_TRUE(user.qmv_CheckLogin("editor1", "editor-pass", text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(user.id(), created->id());
  EXPECT_EQ(user.get_username(), "editor1");
  EXPECT_EQ(user.get_useremail(), "editor1@example.org");
  EXPECT_TRUE(user.IsEditor());

  // A wrong password for an existing account and an unknown name give the same message, so the
  // text does not reveal which names exist. The object keeps the identity of editor1 through both
  // failures.
  EXPECT_FALSE(user.qmv_CheckLogin("admin", "wrong", text));
  EXPECT_EQ(text, "Invalid user name or password");
  EXPECT_EQ(user.id(), created->id());
  EXPECT_FALSE(user.qmv_CheckLogin("nobody", "wrong", text));
  EXPECT_EQ(text, "Invalid user name or password");
}

TEST_P(UserTest, UserTypesAnswerTheirRoleTests) {
  struct Case {
    std::string type;
    // Integers rather than booleans, because the role tests' results are compared with them
    // directly.
    int admin, editor, indexer, oper, cloud;
  };
  // Each type answers 1 to exactly one test, so a type that also passed for another would fail its
  // row.
  const std::vector<Case> cases = {{"admin", 1, 0, 0, 0, 0},
                                   {"editor", 0, 1, 0, 0, 0},
                                   {"indexer", 0, 0, 1, 0, 0},
                                   {"operator", 0, 0, 0, 1, 0},
                                   {"cloud", 0, 0, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto user = Create("user_" + c.type, "secret-" + c.type, c.type);
    EXPECT_EQ(user->get_usrtype(), c.type);
    EXPECT_EQ(user->IsAdministrator(), c.admin);
    EXPECT_EQ(user->IsEditor(), c.editor);
    EXPECT_EQ(user->IsIndexer(), c.indexer);
    EXPECT_EQ(user->IsOperator(), c.oper);
    EXPECT_EQ(user->is_cloud(), c.cloud);
  }
  qmv_user unknown_type(*client_);
  EXPECT_FALSE(unknown_type.create_user("x", "x@x", "", "pass-word", "superuser", 1));
}

TEST_P(UserTest, AccountsAreCreatedOnceAndRefuseBadInput) {
  Create("Luis", "luis-pass", "operator", 1, "luis@example.org");
  qmv_user user(*client_);
  struct Case {
    std::string name, email, password;
  };
  // Each row breaks one rule: a name taken but for case, an email taken but for case, no name, no
  // password, and a name of 300 characters.
  const std::vector<Case> refused = {{"luis", "other@example.org", "pass"},
                                     {"other", "LUIS@example.org", "pass"},
                                     {"", "empty@example.org", "pass"},
                                     {"nopass", "nopass@example.org", ""},
                                     {std::string(300, 'n'), "long@example.org", "pass"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name.substr(0, 20) + " " + c.email);
    EXPECT_FALSE(user.create_user(c.name, c.email, "", c.password, "operator", 1));
  }
  // Either argument may be left empty, and the other alone then decides; both comparisons ignore
  // case.
  EXPECT_TRUE(user.check_user_exists("LUIS", ""));
  EXPECT_TRUE(user.check_user_exists("", "luis@EXAMPLE.org"));
  EXPECT_FALSE(user.check_user_exists("luisa", "luisa@example.org"));
  for (const auto& text : kHostile) {
    SCOPED_TRACE(text);
    // Asked before the account is created. At that point "%" would match the existing accounts if
    // the lookup treated it as a pattern.
    EXPECT_FALSE(user.check_user_exists(text, text));
    auto odd = Create(text, "odd-pass", "indexer", 1, text + "@odd");
    qmv_user loaded(*client_);
    ASSERT_TRUE(loaded.load_user("", text, ""));
    EXPECT_EQ(loaded.id(), odd->id());
    EXPECT_EQ(loaded.get_username(), text);
    EXPECT_EQ(SignIn(text, "odd-pass"), 1);
  }
  // Two accounts, the first administrator and Luis, plus one for each of the seven texts make 9.
  // The filter leaves out the system account, and a refused row that had been stored anyway would
  // raise the count.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM qmv_users WHERE type <> 'system'"), std::to_string(2 + kHostile.size()));
}

TEST_P(UserTest, PasswordsAreStoredOnlyAsArgon2idHashes) {
  auto user = Create("hashme", "Plain-Text-Secret");
  std::string hash = Query("SELECT password_hash FROM qmv_users WHERE id = :p", user->id());
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // hash begins with that prefix.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
  EXPECT_EQ(hash.find("Plain-Text-Secret"), std::string::npos);
  // A fragment of the password is searched for in four text columns, which would also catch a
  // shortened copy.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM qmv_users WHERE name LIKE '%Plain-Text%' OR email LIKE '%Plain-Text%' "
                  "OR fullname LIKE '%Plain-Text%' OR password_hash LIKE '%Plain-Text%'"),
            "0");
}

TEST_P(UserTest, LoadUserFindsAccountsByIdNameOrEmail) {
  // The email is stored in mixed case and looked up in lower case below.
  auto created = Create("carmen", "carmen-pass", "indexer", 1, "Carmen@Example.org");
  struct Case {
    std::string id, name_or_email, email;
    int found;
  };
  std::string braced = "{" + created->id() + "}";
  // The second argument matches a name or an email, the third an email. An id works with or
  // without braces, a partial name finds nothing, and three empty arguments must not fall back to
  // some account.
  const std::vector<Case> cases = {{created->id(), "", "", 1},
                                   {braced, "", "", 1},
                                   {"", "CARMEN", "", 1},
                                   {"", "carmen@example.org", "", 1},
                                   {"", "", "carmen@example.org", 1},
                                   {"", "carmencita", "", 0},
                                   {"00000000-0000-4000-8000-000000000000", "", "", 0},
                                   {"", "", "", 0},
                                   {"' OR '1'='1", "", "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id + " " + c.name_or_email + " " + c.email);
    qmv_user user(*client_);
    EXPECT_EQ(user.load_user(c.id, c.name_or_email, c.email), c.found);
    // A failed load on a new object has to leave it invalid as well as return 0.
    EXPECT_EQ(user.IsValid(), c.found);
    if (c.found) {
      EXPECT_EQ(user.id(), created->id());
    }
  }
}

TEST_P(UserTest, CloudAccountsSignInOnlyAfterActivation) {
  auto cloud = Create("cloudy", "cloud-pass", "cloud", 0);
  EXPECT_EQ(SignIn("cloudy", "cloud-pass"), 0);
  qmv_user loaded(*client_);
  ASSERT_TRUE(loaded.load_user(cloud->id(), "", ""));
  EXPECT_FALSE(loaded.is_active());  // loaded, but not one to sign in
  // This object was never loaded: activation works on the id passed in, not on the object's own
  // identity.
  qmv_user admin(*client_);
  EXPECT_FALSE(admin.activate_user_account("00000000-0000-4000-8000-000000000000"));
  EXPECT_TRUE(admin.activate_user_account("{" + cloud->id() + "}"));
  EXPECT_EQ(SignIn("cloudy", "cloud-pass"), 1);
  // Loading again is necessary because the object still holds the state read before the
  // activation.
  ASSERT_TRUE(loaded.load_user(cloud->id(), "", ""));
  EXPECT_TRUE(loaded.is_active());
}

TEST_P(UserTest, ChangingThePasswordRetiresTheOldOne) {
  auto user = Create("changer", "old-password");
  qmv_user other(*client_);
  // An empty password and an unknown id are both refused. The old password is still in force until
  // the call that succeeds.
  EXPECT_FALSE(other.change_user_password(user->id(), ""));
  EXPECT_FALSE(other.change_user_password("00000000-0000-4000-8000-000000000000", "new-password"));
  EXPECT_TRUE(other.change_user_password(user->id(), "new-password"));
  EXPECT_EQ(SignIn("changer", "old-password"), 0);
  EXPECT_EQ(SignIn("changer", "new-password"), 1);
}

TEST_P(UserTest, RememberedMachineSessionsSignInUntilClosed) {
  auto user = Create("remember", "remember-pass");
  qmv_user signer(*client_);
  const std::string machine = "0123456789abcdef0123456789abcdef";
  ASSERT_TRUE(signer.qmv_SaveSession(machine, user->id(), "10.0.0.1", "SERVER1", "WEB"));
  // Searching the hash column for the plain machine id finds nothing, so the id is not stored as
  // it was given.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM qmv_machine_sessions WHERE machine_hash = :p", machine), "0");

  qmv_user later(*client_);
  // A different id of the same length, an empty one and a quoted condition must all fail before
  // the real one is tried, so the row's presence alone does not sign anybody in.
  EXPECT_FALSE(later.qmv_CheckSession("fedcba9876543210fedcba9876543210"));
  EXPECT_FALSE(later.qmv_CheckSession(""));
  EXPECT_FALSE(later.qmv_CheckSession("' OR '1'='1"));
  ASSERT_TRUE(later.qmv_CheckSession(machine));
  EXPECT_EQ(later.id(), user->id());
  EXPECT_EQ(later.get_username(), "remember");

  ASSERT_TRUE(signer.qmv_CloseSession(machine));
  // A new object is used because later already carries the account's identity.
  qmv_user after(*client_);
  EXPECT_FALSE(after.qmv_CheckSession(machine));
}

TEST_P(UserTest, RememberedMachineSessionsExpireWithTheirCookie) {
  auto user = Create("expiring", "expiring-pass");
  qmv_user signer(*client_);
  const std::string machine = "00112233445566778899aabbccddeeff";
  ASSERT_TRUE(signer.qmv_SaveSession(machine, user->id(), "10.0.0.1", "SERVER1", "WEB"));
  qmv_user later(*client_);
  // A lifetime of minus one second puts even a session saved a moment ago past its limit, so the
  // test need not wait.
  later.set_session_lifetime(std::chrono::seconds(-1));
  EXPECT_FALSE(later.qmv_CheckSession(machine));
  // This object keeps the default lifetime, under which a session just saved would still be
  // accepted. Its failure therefore points to the row having been removed by the previous check.
  qmv_user again(*client_);
  EXPECT_FALSE(again.qmv_CheckSession(machine));  // the expired row is gone
}

TEST_P(UserTest, ParametersBelongToTheirUserAndKeepTheirText) {
  auto first = Create("params1", "params-pass");
  auto second = Create("params2", "params-pass");
  std::string value;
  // A parameter that was never stored returns false, yet the output still receives the default.
  EXPECT_FALSE(first->get_param("ui_language", value, "spanish"));
  EXPECT_EQ(value, "spanish");
  ASSERT_TRUE(first->save_param("ui_language", "english"));
  // Saving the same name again replaces the value; the count of 2 near the end covers ui_language
  // once and the LDAP entry.
  ASSERT_TRUE(first->save_param("ui_language", "portuguese-br"));
  ASSERT_TRUE(first->set_param("uservar.LDAP_USER_AUTH", "DOMAIN\\maria"));
  EXPECT_TRUE(first->get_param("ui_language", value, ""));
  EXPECT_EQ(value, "portuguese-br");
  // The second user has stored nothing under this name, so the default shows that the first user's
  // value does not leak across.
  EXPECT_EQ(second->get_param_value("ui_language", "none"), "none");
  EXPECT_EQ(first->get_param_value("uservar.LDAP_USER_AUTH", ""), "DOMAIN\\maria");

  std::vector<std::string> texts = kHostile;
  texts.push_back(kLongText);
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 20));
    // The text is part of the parameter's name as well as its value. Of these texts kLongText
    // alone exceeds 40 characters, so its name is cut to forty y's while its value stays whole.
    ASSERT_TRUE(second->save_param("uservar." + text.substr(0, 40), text));
    EXPECT_EQ(second->get_param_value("uservar." + text.substr(0, 40), ""), text);
  }
  // With no account loaded there is no owner for the parameter, so saving must fail.
  qmv_user nobody(*client_);
  EXPECT_FALSE(nobody.save_param("ui_language", "english"));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM qmv_user_params WHERE usr_id = :p", first->id()), "2");

  // The reverse-proxy sign-in looks the header value up the way the session does.
  qmk_recordset rs(*client_);
  rs.add_param("value", "DOMAIN\\maria");
  ASSERT_TRUE(
      rs.do_select("SELECT usr_id, property, value FROM qmv_user_params WHERE property = 'uservar.LDAP_USER_AUTH' AND "
                   "value = :value"));
  EXPECT_EQ(rs.get_val_string("usr_id"), first->id());
}

TEST_P(UserTest, SeveralParametersAreStoredTogetherOrNotAtAll) {
  auto user = Create("panels", "panels-pass");
  // Stored beforehand so that the group save below has to replace one value and add two.
  ASSERT_TRUE(user->save_param("varn_Report_Jobs_Sel_All", "1"));
  ASSERT_TRUE(user->save_params({{"varn_Report_Jobs_Sel_All", "0"},
                                 {"varn_Report_Jobs_Sel_A1", "1"},
                                 {"varn_Report_Jobs_Sel_o'brien", kHostile[1]}}));
  EXPECT_EQ(user->get_param_value("varn_Report_Jobs_Sel_All", ""), "0");
  EXPECT_EQ(user->get_param_value("varn_Report_Jobs_Sel_A1", ""), "1");
  EXPECT_EQ(user->get_param_value("varn_Report_Jobs_Sel_o'brien", ""), kHostile[1]);
  // Nothing to store counts as success.
  EXPECT_TRUE(user->save_params({}));

  // A refused name stores none of the others.
  EXPECT_FALSE(user->save_params({{"varn_Report_Jobs_Sel_A1", "0"}, {"", "1"}}));
  EXPECT_EQ(user->get_param_value("varn_Report_Jobs_Sel_A1", ""), "1");
  qmv_user nobody(*client_);
  EXPECT_FALSE(nobody.save_params({{"varn_Report_Jobs_Sel_All", "1"}}));

  // A write the database refuses halfway rolls back the ones before it.
  qmk_recordset ddl(*client_);
  // A trigger rejects the property "boom", which makes the database itself fail in the middle of a
  // save. PostgreSQL needs a function for the trigger to call, so its list has two statements and
  // their order matters; SQLite takes the body inline.
  std::vector<std::string> refuse;
  if (GetParam() == DbEngine::SQLite)
    refuse = {
        "CREATE TRIGGER refuse_boom BEFORE INSERT ON qmv_user_params WHEN NEW.property = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END"};
  else
    refuse = {
        "CREATE FUNCTION refuse_boom() RETURNS trigger AS $$ BEGIN IF NEW.property = 'boom' THEN "
        "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql",
        "CREATE TRIGGER refuse_boom BEFORE INSERT ON qmv_user_params FOR EACH ROW EXECUTE FUNCTION refuse_boom()"};
  for (const auto& statement : refuse) {
    ddl.do_execute(statement);
    // Stops here if the trigger could not be made, since the save below would then succeed for the
    // wrong reason.
    ASSERT_EQ(ddl.last_error(), "");
  }
  // "boom" stands between two acceptable names. Afterwards A1 must still read "1", not the "0"
  // offered here, and B2 must not exist.
  EXPECT_FALSE(user->save_params({{"varn_Report_Jobs_Sel_A1", "0"}, {"boom", "1"}, {"varn_Report_Jobs_Sel_B2", "1"}}));
  EXPECT_EQ(user->get_param_value("varn_Report_Jobs_Sel_A1", ""), "1");
  EXPECT_EQ(user->get_param_value("varn_Report_Jobs_Sel_B2", "absent"), "absent");
  EXPECT_TRUE(user->save_param("varn_Report_Jobs_Sel_A1", "0")) << "the connection is usable after the rollback";
}

TEST_P(UserTest, ActivitiesAreLoggedWithTheUserName) {
  auto user = Create("worker", "worker-pass");
  // Written in lower case and passed in braces, while the log is expected to return it in upper
  // case without them.
  std::string object = "0a1b2c3d-0000-4000-8000-00000000abcd";
  for (const auto& text : kHostile)
    ASSERT_TRUE(
        qmv_user::log_user_activity(*client_, user->id(), "UserOpenBatch", text, 1, "{" + object + "}", "batch", 2.5));
  ASSERT_TRUE(qmv_user::log_user_activity(*client_, user->id(), "UserLogon", kLongText, 5, "", "", 0));
  qmk_recordset rs(*client_);
  rs.add_param("u", user->id());
  // Ordering by id gives the order of logging, which the final comparison with kHostile followed
  // by kLongText depends on.
  ASSERT_TRUE(
      rs.do_select("SELECT logdate, activity, Description, code, seconds, to_obj_id, to_obj_type, name "
                   "FROM qmv_user_activity_view WHERE id_usr = :u ORDER BY id" +
                   client_->db().dialect().Limit(4000)));
  std::vector<std::string> descriptions;
  for (; !rs.is_eof(); rs.move_next()) {
    EXPECT_EQ(rs.get_val_string("name"), "worker");
    // A date and time such as "2026-01-02 03:04:05" is 19 characters long; fractions of a second
    // would make it longer.
    EXPECT_EQ(rs.get_val_string("logdate").size(), 19u);
    // Selected as Description but read in lower case, so the lookup has to work whatever case the
    // engine reports.
    descriptions.push_back(rs.get_val_string("description"));
    if (rs.get_val_string("activity") == "UserOpenBatch") {
      EXPECT_EQ(rs.get_val_string("to_obj_id"), "0A1B2C3D-0000-4000-8000-00000000ABCD");
      EXPECT_EQ(rs.get_val_string("seconds"), "2.5");
      EXPECT_EQ(rs.get_val_string("code"), "1");
    }
  }
  std::vector<std::string> expected = kHostile;
  expected.push_back(kLongText);
  EXPECT_EQ(descriptions, expected);
}

TEST_P(UserTest, JobListsFollowTheUsersRoles) {
  auto worker = Create("jobber", "jobber-pass");
  qmv_user admin(*client_);
  std::string text;
  ASSERT_TRUE(admin.qmv_CheckLogin("admin", "first-admin-secret", text));
  // Inserted with Invoices first, so the expected order, Contracts first, shows the sorting by
  // name. Contracts has a NULL description on purpose.
  client_->db().Execute(
      "INSERT INTO qmv_jobs (id_job, job_name, job_description) VALUES "
      "('11111111-1111-4111-8111-111111111111', 'Invoices', 'Supplier invoices'), "
      "('22222222-2222-4222-8222-222222222222', 'Contracts', NULL)");
  qmk_recordset rs(*client_);
  rs.add_param("u", worker->id());
  // The worker's single role is in Contracts, which leaves Invoices visible to the administrator
  // alone.
  ASSERT_EQ(rs.do_execute("INSERT INTO qmv_job_user_roles (job_id, usr_id, role) VALUES "
                          "('22222222-2222-4222-8222-222222222222', :u, 'cloudowner')"),
            1);
  struct Case {
    const qmv_user* user;
    std::string role;
    std::vector<std::string> jobs;
  };
  // With no role asked for, the administrator sees every job without holding any role row, while
  // the worker sees those where a role is held. Naming a role asks for its holders, so the
  // administrator gets an empty list for "cloudowner".
  const std::vector<Case> cases = {
      {&admin, "", {"Contracts@22222222-2222-4222-8222-222222222222", "Invoices@11111111-1111-4111-8111-111111111111"}},
      {worker.get(), "", {"Contracts@22222222-2222-4222-8222-222222222222"}},
      {worker.get(), "cloudowner", {"Contracts@22222222-2222-4222-8222-222222222222"}},
      {worker.get(), "cancreatebatches", {}},
      {&admin, "cloudowner", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user->get_username() + " " + c.role);
    std::vector<std::string> jobs, descriptions;
    EXPECT_TRUE(qmv_user::get_user_job_list(*client_, *c.user, c.role, jobs, descriptions));
    EXPECT_EQ(jobs, c.jobs);
    // The two lists run in parallel, so a NULL description must still take its place.
    EXPECT_EQ(descriptions.size(), jobs.size());
  }
  EXPECT_EQ(qmv_user::get_user_name(*client_, "{" + worker->id() + "}"), "jobber");
}

TEST_P(UserTest, JobRolesAreAddedOnceAndRemovedOnce) {
  auto worker = Create("roleholder", "roleholder-pass");
  // The test inserts no job with this id: the role rows and the holders query work on the id
  // alone.
  const std::string job = "33333333-3333-4333-8333-333333333333";
  qmv_user user(*client_);
  // Asks the database each time for the names holding a role in this job, so every check sees the
  // current state.
  auto holders = [&](const std::string& role) {
    std::vector<std::string> names;
    EXPECT_TRUE(qmv_user::get_job_user_list(*client_, job, role, names));
    return names;
  };
  // The id in braces must be stored in the same form as the plain one, or the repeat on the next
  // line would not be recognised as a duplicate.
  EXPECT_TRUE(user.add_job_rol_to_user(*client_, "{" + job + "}", worker->id(), "index"));
  EXPECT_FALSE(user.add_job_rol_to_user(*client_, job, worker->id(), "index")) << "a role held already";
  EXPECT_FALSE(user.add_job_rol_to_user(*client_, job, worker->id(), "")) << "no role";
  EXPECT_TRUE(user.add_job_rol_to_user(*client_, job, worker->id(), "approval"));
  EXPECT_EQ(holders("index"), std::vector<std::string>{"roleholder"});

  EXPECT_TRUE(user.remove_job_rol_to_user(*client_, job, worker->id(), "index"));
  EXPECT_FALSE(user.remove_job_rol_to_user(*client_, job, worker->id(), "index")) << "removed already";
  EXPECT_TRUE(holders("index").empty());
  EXPECT_EQ(holders("approval"), std::vector<std::string>{"roleholder"}) << "the other role stays";
  // The texts stand in for both user id and role; none may match a row or widen the delete, which
  // the last check confirms by finding the approval role still held.
  for (const auto& hostile : kHostile) EXPECT_FALSE(user.remove_job_rol_to_user(*client_, job, hostile, hostile));
  EXPECT_EQ(holders("approval"), std::vector<std::string>{"roleholder"});
}

CORE_INSTANTIATE_ENGINES(UserTest);

}  // namespace
