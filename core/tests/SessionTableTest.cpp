#include "CoreTestDatabase.h"

#include <core/client/ProgramRun.h>
#include <core/db/qmk_recordset.h>
#include <core/users/CoreSecrets.h>
#include <core/users/qmk_sessman.h>

#include <string>
#include <vector>

namespace {

using std::chrono::system_clock;

class SessionTableTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (IsSkipped()) return;
    sessions_ = std::make_unique<qmk_sessman>(*client_);
    start_ = system_clock::now();
  }

  int Update(const std::string& sid, std::string& message) {
    return sessions_->update_session(sid, kUser, start_, system_clock::now(), "/Dashboard", message);
  }

  static constexpr const char* kUser = "0a1b2c3d-0000-4000-8000-00000000abcd";
  std::unique_ptr<qmk_sessman> sessions_;
  system_clock::time_point start_;
};

TEST_P(SessionTableTest, ARowCarriesItsStatusAndTimes) {
  ASSERT_TRUE(sessions_->create_session("s1", "{0a1b2c3d-0000-4000-8000-00000000abcd}", start_, start_, "machine1",
                                        "10.0.0.9", "/Dashboard"));
  std::string message = "stale";
  ASSERT_TRUE(sessions_->update_session("s1", kUser, start_, start_ + std::chrono::seconds(10),
                                        "/IndexView|batch=Invoices\\B0001", message));
  EXPECT_EQ(message, "");
  qmk_recordset rs(*client_);
  ASSERT_TRUE(rs.do_select("SELECT sessionid, userid, admstat1, machineid, ip, ldat, lupt FROM qmv_session_man"));
  EXPECT_EQ(rs.get_val_string("userid"), "0A1B2C3D-0000-4000-8000-00000000ABCD");
  EXPECT_EQ(rs.get_val_string("admstat1"), "/IndexView|batch=Invoices\\B0001");
  EXPECT_EQ(rs.get_val_string("machineid"), qmk_sessman::machine_fingerprint("machine1"));
  EXPECT_EQ(rs.get_val_string("ip"), "10.0.0.9");
  auto ldat = rs.get_val_date("ldat"), lupt = rs.get_val_date("lupt");
  ASSERT_TRUE(ldat && lupt);
  EXPECT_EQ(std::mktime(&*lupt) - std::mktime(&*ldat), 10);
}

// The machine identity signs a remembered session in: the row holds a short fingerprint of
// it that tells machines apart, never the identity or a part of it.
TEST_P(SessionTableTest, ARowKeepsOnlyAFingerprintOfTheMachineIdentity) {
  struct Case {
    const char* sid;
    std::string machine;
    std::string stored;
  };
  const std::string first = "0123456789abcdef0123456789abcdef";
  const std::string second = "fedcba9876543210fedcba9876543210";
  const Case cases[] = {
      {"a", first, CoreSecrets::Sha256Hex(first).substr(0, 12)},
      {"b", second, CoreSecrets::Sha256Hex(second).substr(0, 12)},
      {"c", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sid);
    ASSERT_TRUE(sessions_->create_session(c.sid, kUser, start_, start_, c.machine, "10.0.0.9", "/Dashboard"));
    qmk_recordset rs(*client_);
    rs.add_param("s", c.sid);
    ASSERT_TRUE(rs.do_select("SELECT machineid FROM qmv_session_man WHERE sessionid = :s"));
    const std::string stored = rs.get_val_string("machineid");
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(stored, qmk_sessman::machine_fingerprint(c.machine));
    if (!c.machine.empty()) {
      EXPECT_EQ(c.machine.find(stored), std::string::npos);
    }
  }
  EXPECT_NE(qmk_sessman::machine_fingerprint(first), qmk_sessman::machine_fingerprint(second));
}

TEST_P(SessionTableTest, OneMessagePerRowReplacedBySendsAndClearedByEmptyTexts) {
  sessions_->create_session("holder", kUser, start_, start_, "m", "ip", "/IndexView");
  std::string message;
  ASSERT_TRUE(sessions_->send_stat_to_session("holder", "pedro", "request_batch", "Invoices\\B0001"));
  ASSERT_TRUE(sessions_->send_stat_to_session("holder", "ana", "request_batch", "Invoices\\B0002"));
  ASSERT_TRUE(Update("holder", message));
  EXPECT_EQ(message, "request_batch|ana|Invoices\\B0002");
  ASSERT_TRUE(sessions_->get_stat_to_session("holder", message));
  EXPECT_EQ(message, "request_batch|ana|Invoices\\B0002");

  ASSERT_TRUE(sessions_->send_stat_to_session("holder", "", "", ""));
  ASSERT_TRUE(Update("holder", message));
  EXPECT_EQ(message, "");
  ASSERT_TRUE(sessions_->send_stat_to_session("holder", "ana", "qresponse", "accept"));
  ASSERT_TRUE(sessions_->get_stat_to_session("holder", message));
  EXPECT_EQ(message, "qresponse|ana|accept");
}

TEST_P(SessionTableTest, MessagesKeepEveryText) {
  sessions_->create_session("target", kUser, start_, start_, "m", "ip", "/");
  for (const std::string& text : std::vector<std::string>{"it's \"quoted\"", "'; DROP TABLE qmv_session_man; --",
                                                          "Ñandú ☃", std::string(100000, 'z')}) {
    SCOPED_TRACE(text.substr(0, 30));
    ASSERT_TRUE(sessions_->send_stat_to_session("target", "admin", "instant_msg", text));
    std::string message;
    ASSERT_TRUE(sessions_->get_stat_to_session("target", message));
    EXPECT_EQ(message, "instant_msg|admin|" + text);
  }
}

TEST_P(SessionTableTest, HostileTextsInEveryArgumentStayData) {
  const std::vector<std::string> texts = {"'; DROP TABLE qmv_session_man; --", "x' OR '1'='1", "a|b|c",
                                          std::string(50000, 'w')};
  int n = 0;
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 30));
    std::string sid = text + std::to_string(n++);
    ASSERT_TRUE(sessions_->create_session(sid, text, start_, start_, text, text, text));
    std::string message;
    ASSERT_TRUE(sessions_->update_session(sid, text, start_, start_, text, message));
    ASSERT_TRUE(sessions_->send_stat_to_session(sid, text, text, text));
    ASSERT_TRUE(sessions_->get_stat_to_session(sid, message));
    EXPECT_EQ(message, text + "|" + text + "|" + text);
    qmk_recordset rs(*client_);
    rs.add_param("s", sid);
    ASSERT_TRUE(rs.do_select("SELECT admstat1, machineid, ip FROM qmv_session_man WHERE sessionid = :s"));
    EXPECT_EQ(rs.get_val_string("admstat1"), text);
    EXPECT_EQ(rs.get_val_string("ip"), text);
  }
  qmk_recordset rs(*client_);
  ASSERT_TRUE(rs.do_select("SELECT COUNT(*) AS n FROM qmv_session_man"));
  EXPECT_EQ(rs.get_val_string("n"), std::to_string(texts.size()));
}

TEST_P(SessionTableTest, AGoneRowFailsUpdatesAndReads) {
  sessions_->create_session("leaving", kUser, start_, start_, "m", "ip", "/");
  ASSERT_TRUE(sessions_->delete_session("leaving"));
  std::string message;
  EXPECT_FALSE(Update("leaving", message));
  EXPECT_FALSE(sessions_->get_stat_to_session("leaving", message));
  EXPECT_FALSE(sessions_->send_stat_to_session("leaving", "ana", "instant_msg", "hello"));
  EXPECT_FALSE(Update("' OR '1'='1", message));
  qmk_recordset rs(*client_);
  ASSERT_TRUE(rs.do_select("SELECT COUNT(*) AS n FROM qmv_session_man"));
  EXPECT_EQ(rs.get_val_string("n"), "0");
}

TEST_P(SessionTableTest, CreatingAgainReplacesTheRowAndItsMessage) {
  sessions_->create_session("again", kUser, start_, start_, "m", "ip", "/");
  sessions_->send_stat_to_session("again", "ana", "instant_msg", "old");
  ASSERT_TRUE(sessions_->create_session("again", kUser, start_, start_, "m2", "ip2", "/Jobs"));
  std::string message = "x";
  ASSERT_TRUE(sessions_->get_stat_to_session("again", message));
  EXPECT_EQ(message, "");
}

// Rows that stopped updating go, whatever their session ids; rows updated at or after the
// limit stay.
TEST_P(SessionTableTest, RowsLastUpdatedBeforeALimitGoAndTheOthersStay) {
  using std::chrono::minutes;
  const system_clock::time_point limit = start_ - minutes(10);
  sessions_->create_session("gone-long-ago", kUser, start_ - minutes(60), start_ - minutes(50), "m", "ip", "/");
  sessions_->create_session("just-gone", kUser, start_ - minutes(60), limit - std::chrono::seconds(1), "m", "ip", "/");
  sessions_->create_session("at-the-limit", kUser, start_ - minutes(60), limit, "m", "ip", "/");
  sessions_->create_session("live", kUser, start_ - minutes(60), start_, "m", "ip", "/Jobs");
  ASSERT_TRUE(sessions_->delete_sessions_updated_before(limit));
  qmk_recordset rs(*client_);
  ASSERT_TRUE(rs.do_select("SELECT sessionid FROM qmv_session_man ORDER BY sessionid"));
  std::vector<std::string> kept;
  for (; !rs.is_eof(); rs.move_next()) kept.push_back(rs.get_val_string("sessionid"));
  EXPECT_EQ(kept, (std::vector<std::string>{"at-the-limit", "live"}));
}

// A web server killed and started again removes the rows of its earlier run on this host,
// never those of its own run, of a live run, of another host or of another program.
TEST_P(SessionTableTest, TheRowsOfAGoneRunOfThisServerGoAtItsStart) {
  const ProgramRun run = ProgramRun::This(*client_);
  ASSERT_FALSE(run.host.empty());
  ASSERT_TRUE(sessions_->create_session("mine", kUser, start_, start_, "m", "ip", "/Jobs"));
  struct Row {
    const char* sid;
    std::string host, program, run_id;
  };
  const std::string gone = "999999999:0";  // no such process
  const std::string live = ProgramRun::Of(1);
  const Row rows[] = {{"earlier-run", run.host, run.program, gone},
                      {"live-run", run.host, run.program, live},
                      {"other-host", "elsewhere", run.program, gone},
                      {"other-program", run.host, "varn_proc_server", gone}};
  for (const Row& row : rows) {
    ASSERT_TRUE(sessions_->create_session(row.sid, kUser, start_, start_, "m", "ip", "/"));
    qmk_recordset rs(*client_);
    rs.add_param("host", row.host);
    rs.add_param("program", row.program);
    rs.add_param("run", row.run_id);
    rs.add_param("sid", std::string(row.sid));
    ASSERT_EQ(rs.execute_or_throw(
                  "UPDATE qmv_session_man SET host = :host, program = :program, run_id = :run WHERE sessionid = :sid"),
              1);
  }
  EXPECT_EQ(sessions_->delete_sessions_of_gone_runs(), 1);
  qmk_recordset rs(*client_);
  ASSERT_TRUE(rs.do_select("SELECT sessionid FROM qmv_session_man ORDER BY sessionid"));
  std::vector<std::string> kept;
  for (; !rs.is_eof(); rs.move_next()) kept.push_back(rs.get_val_string("sessionid"));
  EXPECT_EQ(kept, (std::vector<std::string>{"live-run", "mine", "other-host", "other-program"}));
}

CORE_INSTANTIATE_ENGINES(SessionTableTest);

}  // namespace
