/*
 * Checks the life of an action code against the test database: create_acc issues it, each
 * successful load_acc uses up one opening, update_acc_counter adds to its record and
 * set_acc_completed ends a single code. The code string is the link between calls, since the state
 * sits in the database and the helpers work through short-lived qmk_acc_actions objects on the
 * fixture's client.
 */
#include "CoreTestDatabase.h"

#include <core/db/qmk_recordset.h>
#include <core/users/qmk_acc_actions.h>

#include <atomic>
#include <regex>
#include <set>
#include <thread>

namespace {

constexpr const char* kUser = "0a1b2c3d-0000-4000-8000-00000000abcd";

class ActionCodeTest : public EngineTest {
 protected:
  std::string Create(int count, const std::string& mode = "single", const std::string& action = "user_passwordreset") {
    qmk_acc_actions actions(*client_);
    std::string code;
    EXPECT_TRUE(actions.create_acc(action, "", mode, count, "u@example.org", kUser, "user", "Invoices\\B0001", code));
    return code;
  }

  // A fresh object for each opening means the answer must come from the stored record, not from
  // what an earlier call left in memory.
  int Open(const std::string& code) {
    qmk_acc_actions actions(*client_);
    return actions.load_acc(code);
  }
};

TEST_P(ActionCodeTest, ACodeCarriesItsRecordAndIsStoredOnlyAsADigest) {
  std::string code = Create(1, "single", "batch_index");
  EXPECT_TRUE(std::regex_match(code, std::regex("[0-9a-f]{40}"))) << code;
  qmk_acc_actions actions(*client_);
  ASSERT_TRUE(actions.load_acc(code));
  EXPECT_EQ(actions.action(), "batch_index");
  // kUser was passed in lower case; an id in GUID form comes back in upper case.
  EXPECT_EQ(actions.user_id(), "0A1B2C3D-0000-4000-8000-00000000ABCD");
  EXPECT_EQ(actions.email(), "u@example.org");
  EXPECT_EQ(actions.object_key(), "Invoices\\B0001");
  EXPECT_EQ(actions.object_kind(), "user");
  EXPECT_EQ(actions.mode(), "single");
  // The load above used the one opening this code was created with.
  EXPECT_EQ(actions.openings_left(), 0);

  qmk_recordset rs(*client_);
  // Wildcards on both sides would also find the code inside a longer stored value.
  rs.add_param("c", "%" + code + "%");
  ASSERT_TRUE(rs.do_select("SELECT COUNT(*) AS n FROM qmv_acc_actions WHERE code_hash LIKE :c"));
  EXPECT_EQ(rs.get_val_string("n"), "0");
}

TEST_P(ActionCodeTest, HostileTextsInEveryArgumentStayData) {
  for (const std::string& text :
       std::vector<std::string>{"'; DELETE FROM qmv_acc_actions; --", "o'brien\\x", std::string(50000, 'k')}) {
    SCOPED_TRACE(text.substr(0, 30));
    qmk_acc_actions actions(*client_);
    std::string code;
    // The mode is the same odd text, so a mode other than single or multi must be accepted too.
    ASSERT_TRUE(actions.create_acc(text, text, text, 2, text, text, text, text, code));
    ASSERT_TRUE(actions.load_acc(code));
    EXPECT_EQ(actions.action(), text);
    EXPECT_EQ(actions.param(), text);
    EXPECT_EQ(actions.email(), text);
    EXPECT_EQ(actions.user_id(), text);
    EXPECT_EQ(actions.object_key(), text);
    EXPECT_TRUE(actions.update_acc_counter(code, text));
  }
}

TEST_P(ActionCodeTest, CodesAreUnguessableAndUnique) {
  std::set<std::string> codes;
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(codes.insert(Create(1)).second);
  for (const std::string& guess :
       std::vector<std::string>{"", "0", std::string(40, '0'), "' OR '1'='1", std::string(100000, 'a')}) {
    SCOPED_TRACE(guess.substr(0, 40));
    EXPECT_FALSE(Open(guess));
  }
}

TEST_P(ActionCodeTest, TheCountIsTheNumberOfOpenings) {
  for (int count : {1, 3, 25}) {
    SCOPED_TRACE(count);
    std::string code = Create(count, "multi");
    for (int i = 0; i < count; ++i) EXPECT_TRUE(Open(code)) << "opening " << i + 1;
    // With a count of 3, openings 1 to 3 succeed and the 4th and 5th fail; the second refusal
    // shows that a failed opening gives nothing back.
    EXPECT_FALSE(Open(code));
    EXPECT_FALSE(Open(code));
  }
  qmk_acc_actions actions(*client_);
  std::string code;
  EXPECT_FALSE(actions.create_acc("user_activation", "", "single", 0, "", kUser, "user", "", code));
  EXPECT_FALSE(actions.create_acc("user_activation", "", "single", -5, "", kUser, "user", "", code));
  EXPECT_EQ(code, "");
}

TEST_P(ActionCodeTest, ASingleCodeIsSpentWhenItsActionCompletes) {
  // After the first opening 24 of the 25 are left, so the refusal below comes from completion and
  // not from the count.
  std::string code = Create(25, "single", "user_activation");
  EXPECT_TRUE(Open(code));
  qmk_acc_actions actions(*client_);
  ASSERT_TRUE(actions.set_acc_completed(code));
  EXPECT_FALSE(Open(code));
  EXPECT_FALSE(actions.set_acc_completed(code));  // completes once
  EXPECT_FALSE(actions.set_acc_completed("not-a-code"));

  std::string other = Create(25, "multi");
  ASSERT_TRUE(actions.set_acc_completed(other));
  EXPECT_TRUE(Open(other));
}

TEST_P(ActionCodeTest, ExpiredCodesAreRefused) {
  qmk_acc_actions actions(*client_);
  // A negative lifetime makes the code expired from the start, so the test need not wait.
  actions.set_lifetime(std::chrono::seconds(-1));
  std::string code;
  ASSERT_TRUE(actions.create_acc("user_passwordreset", "", "single", 1, "", kUser, "user", "", code));
  EXPECT_FALSE(actions.load_acc(code));
}

TEST_P(ActionCodeTest, OpeningsAreRecorded) {
  std::string code = Create(2, "multi");
  qmk_acc_actions actions(*client_);
  ASSERT_TRUE(actions.load_acc(code));
  ASSERT_TRUE(actions.update_acc_counter(code, "OPEN:IP[10.0.0.1]:DATE[20260101120000]\r\n"));
  ASSERT_TRUE(actions.update_acc_counter(code, "OPEN:IP['; --]:DATE[20260101120001]\r\n"));
  EXPECT_FALSE(actions.update_acc_counter("unknown", "OPEN:IP[x]:DATE[y]\r\n"));
  qmk_recordset rs(*client_);
  ASSERT_TRUE(rs.do_select("SELECT openings, open_count FROM qmv_acc_actions"));
  EXPECT_EQ(rs.get_val_string("openings"),
            "OPEN:IP[10.0.0.1]:DATE[20260101120000]\r\nOPEN:IP['; --]:DATE[20260101120001]\r\n");
  // One load_acc and two recorded texts leave 1 here: recording a text does not count as an
  // opening.
  EXPECT_EQ(rs.get_val_string("open_count"), "1");
}

TEST_P(ActionCodeTest, SimultaneousOpeningsNeverExceedTheCount) {
  std::string code = Create(5, "multi");
  std::atomic<int> opened{0};
  std::vector<std::thread> openers;
  // 8 threads making 3 attempts each give 24 tries for 5 openings, so the threads compete for
  // them.
  for (int i = 0; i < 8; ++i) {
    openers.emplace_back([&] {
      // With a client for each thread, the limit has to hold in the database and not in one shared
      // object.
      auto client = NewClient(false);
      for (int j = 0; j < 3; ++j) {
        qmk_acc_actions actions(*client);
        if (actions.load_acc(code)) ++opened;
      }
    });
  }
  for (auto& opener : openers) opener.join();
  EXPECT_EQ(opened.load(), 5);
}

CORE_INSTANTIATE_ENGINES(ActionCodeTest);

}  // namespace
