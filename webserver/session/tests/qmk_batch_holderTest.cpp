/*
 * Looks up, through a real database, which session has a batch open. The fixture writes users and
 * sessions whose status text may end in "|batch=" and a key; qmk_find_batch_holder must then
 * return the session and user name for exactly that key, or nothing. Changing the status text of a
 * session is enough to give the batch up. The parsing of the status text is checked on its own,
 * without a database.
 */
#include "qmk_batch_holder.h"

#include <core/tests/CoreTestDatabase.h>
#include <core/users/qmk_sessman.h>
#include <core/users/qmv_user.h>

#include <chrono>

namespace {

class BatchHolderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A skip in the base SetUp returns only from the base, so without this test the line below
    // would still dereference client_.
    if (IsSkipped()) return;
    sessions_ = std::make_unique<qmk_sessman>(*client_);
  }

  // A session of a new user with the given status text.
  void AddSession(const std::string& sid, const std::string& user, const std::string& status) {
    qmv_user account(*client_);
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_TRUE(account.create_user(user, user + "@example.org", user, "secret-" + user, "editor", 1));
    ASSERT_TRUE(account.load_user("", user, ""));
    auto now = std::chrono::system_clock::now();
    ASSERT_TRUE(sessions_->create_session(sid, account.id(), now, now, "machine-" + sid, "10.0.0.1", status));
  }

  std::unique_ptr<qmk_sessman> sessions_;
};

TEST_P(BatchHolderTest, TheBatchKeyMustMatchExactly) {
  // Both J\1 and J\10 are held, so a lookup by prefix could answer J\1 with s10.
  AddSession("s10", "ana", "/IndexView|batch=J\\10");
  AddSession("s1", "luis", "/IndexView|batch=J\\1");
  AddSession("s2", "eva", "/Dashboard");
  AddSession("s3", "rosa", "/IndexView|batch=j\\2");
  struct Case {
    std::string key, session, user;
  };
  const Case cases[] = {
      {"J\\1", "s1", "luis"}, {"J\\10", "s10", "ana"},
      {"J\\", "", ""},        {"J\\2", "", ""},   // case matters, also where the engine's LIKE ignores it
      {"j\\2", "s3", "rosa"}, {"J\\1%", "", ""},  // wildcards of LIKE are plain characters
      {"J_\\1", "", ""},      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto holder = qmk_find_batch_holder(*client_, c.key);
    // An empty session in the case means that no holder may be found.
    if (c.session.empty()) {
      EXPECT_FALSE(holder.has_value());
      continue;
    }
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->session_id, c.session);
    EXPECT_EQ(holder->user_name, c.user);
  }
}

TEST_P(BatchHolderTest, AClosedBatchScreenNoLongerHoldsTheBatch) {
  AddSession("s1", "luis", "/IndexView|batch=J\\1");
  std::string message;
  auto now = std::chrono::system_clock::now();
  // Shows that the batch was held, so the last check cannot pass merely because it was never
  // found.
  ASSERT_TRUE(qmk_find_batch_holder(*client_, "J\\1").has_value());
  qmv_user account(*client_);
  ASSERT_TRUE(account.load_user("", "luis", ""));
  ASSERT_TRUE(sessions_->update_session("s1", account.id(), now, now, "/Dashboard", message));
  EXPECT_FALSE(qmk_find_batch_holder(*client_, "J\\1").has_value());
}

CORE_INSTANTIATE_ENGINES(BatchHolderTest);

#ifndef CORE_TEST_POSTGRES
// A status text without a batch part and one with nothing after "batch=" both give the empty key.
TEST(qmk_status_batch_key, TheBatchPartOfAStatusText) {
  const std::pair<std::string, std::string> cases[] = {
      {"/IndexView|batch=Invoices\\B0001", "Invoices\\B0001"},
      {"/Dashboard", ""},
      {"/IndexView|batch=", ""},
      {"", ""},
  };
  for (const auto& [status, key] : cases) {
    SCOPED_TRACE(status);
    EXPECT_EQ(qmk_status_batch_key(status), key);
  }
}
#endif

}  // namespace
