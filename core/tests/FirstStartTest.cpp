/*
 * Prepares a new database through the client and checks what the first start leaves in it: the
 * administrator's password, the two default folders and the instance title. Prepare connects a
 * client to the database in fresh_, runs the version check and hands back what that check printed;
 * SignIn then tries a password through the same client. A second Prepare on the same fresh_ plays
 * a restart, which must keep what is stored already. VARN_ADMIN_PASSWORD belongs to the whole
 * process, so it is cleared after use.
 */
#include "CoreTestDatabase.h"

#include <core/db/qmk_db.h>
#include <core/db/qmk_recordset.h>
#include <core/users/qmv_user.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

class FirstStartTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A skip in the base SetUp returns from that function only, so it has to be asked for here
    // before a database is made.
    if (IsSkipped()) return;
    fresh_ = std::make_unique<TestDatabase>(GetParam());
  }
  void TearDown() override {
    unsetenv("VARN_ADMIN_PASSWORD");
    fresh_.reset();
    EngineTest::TearDown();
  }

  // Prepares the fresh database with the given option and returns what it printed.
  std::string Prepare(std::unique_ptr<varn_client>& client, std::optional<std::string> option) {
    client = std::make_unique<varn_client>();
    // Both options are set before the version check, which is the step that fills the new
    // database.
    client->setup_options().data_folder = fresh_->folder();
    client->setup_options().admin_password = option;
    EXPECT_TRUE(client->ConnectQMVDatabase(fresh_->settings()));
    std::string error, detail;
    // The capture starts after the connection, so only the version check's output is returned. The
    // EXPECT below does not leave the function, so a failed check still reaches the call that ends
    // the capture.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(client->CheckQMVDatabaseVersion(error, detail)) << error;
    return testing::internal::GetCapturedStdout();
  }

  int SignIn(varn_client& client, const std::string& password) {
    qmv_user user(client);
    std::string text;
    int ok = user.qmv_CheckLogin("admin", password, text);
    if (ok) {
      EXPECT_EQ(user.IsAdministrator(), 1);
    }
    return ok;
  }

  std::unique_ptr<TestDatabase> fresh_;
};

TEST_P(FirstStartTest, ThePasswordComesFromTheSettingOrTheEnvironment) {
  struct Case {
    std::optional<std::string> option;
    const char* environment;
    std::string works;
    std::string fails;
  };
  const std::vector<Case> cases = {{"from-setting", nullptr, "from-setting", "admin"},
                                   {std::nullopt, "from-environment", "from-environment", "admin"},
                                   {"setting-wins", "environment-loses", "setting-wins", "environment-loses"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.works);
    // The password is settled by a database's first preparation, so each case replaces the
    // database of the case before.
    fresh_ = std::make_unique<TestDatabase>(GetParam());
    if (c.environment) setenv("VARN_ADMIN_PASSWORD", c.environment, 1);
    std::unique_ptr<varn_client> client;
    EXPECT_EQ(Prepare(client, c.option), "");
    EXPECT_TRUE(SignIn(*client, c.works));
    EXPECT_FALSE(SignIn(*client, c.fails));
    unsetenv("VARN_ADMIN_PASSWORD");
  }
}

TEST_P(FirstStartTest, WithoutAPasswordARandomOneIsPrintedOnce) {
  std::unique_ptr<varn_client> client;
  std::string printed = Prepare(client, std::nullopt);
  std::smatch match;
  // An assertion, because match[1] is used as the password right after.
  ASSERT_TRUE(std::regex_search(printed, match, std::regex("password \"([A-Za-z0-9]{20})\""))) << printed;
  EXPECT_TRUE(SignIn(*client, match[1].str()));
  for (const char* guess : {"", "admin", "password", "1234"}) EXPECT_FALSE(SignIn(*client, guess)) << guess;

  std::unique_ptr<varn_client> again;
  EXPECT_EQ(Prepare(again, std::nullopt), "");
  qmk_recordset rs(*again);
  ASSERT_TRUE(rs.do_select("SELECT COUNT(*) AS n FROM qmv_users WHERE type <> 'system'"));
  EXPECT_EQ(rs.get_val_string("n"), "1");
}

// The cloud directory and the input server's root are folders under the data folder until an
// administrator moves them.
TEST_P(FirstStartTest, TheCloudDirectoryAndTheInputRootAreFoldersUnderTheDataFolder) {
  // Both rounds share one database: the input root must still have its default after two
  // preparations and a moved cloud directory.
  for (const auto& [param, name] : {std::pair{"qmv_cloud_directory", "cloud"}, {"qmv_input_root", "input"}}) {
    SCOPED_TRACE(param);
    std::unique_ptr<varn_client> client;
    Prepare(client, "x-secret");
    std::string folder;
    EXPECT_TRUE(qmk_db(*client).qmv_sys_get_param(param, folder, ""));
    EXPECT_EQ(folder, fresh_->folder() + "/" + name);
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    qmk_db(*client).qmv_sys_set_param(param, "/srv/moved");
    std::unique_ptr<varn_client> again;
    Prepare(again, "x-secret");
    qmk_db(*again).qmv_sys_get_param(param, folder, "");
    EXPECT_EQ(folder, "/srv/moved");
  }
}

TEST_P(FirstStartTest, TheInstanceIsNamedAfterTheProductUntilAnAdministratorNamesIt) {
  std::unique_ptr<varn_client> client;
  Prepare(client, "x-secret");
  std::string title;
  EXPECT_TRUE(qmk_db(*client).qmv_sys_get_param("qmv_instance_title", title, ""));
  EXPECT_EQ(title, "Varnex Enterprise");

  qmk_db(*client).qmv_sys_set_param("qmv_instance_title", "Oficina Norte");
  std::unique_ptr<varn_client> again;
  Prepare(again, "x-secret");
  qmk_db(*again).qmv_sys_get_param("qmv_instance_title", title, "");
  EXPECT_EQ(title, "Oficina Norte");
}

CORE_INSTANTIATE_ENGINES(FirstStartTest);

}  // namespace
