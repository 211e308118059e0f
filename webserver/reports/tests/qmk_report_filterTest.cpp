/*
 * Checks how the state of a report filter becomes SQL text with ? markers and a list of values for
 * them. One table of cases gives each state with its expected where part, values and record count:
 * the plain tests compare the text, and the engine fixture runs the same cases against eight
 * inserted records. The count, page and chart statements of a case must all come to its one
 * number. A change to the inserted records or to the order of the cases therefore reaches several
 * tests at once.
 */
#include "qmk_report_filter.h"

#include <core/tests/CoreTestDatabase.h>

#include <core/db/DbDialect.h>
#include <core/db/DbLease.h>
#include <core/db/DbTime.h>
#include <core/db/qmk_recordset.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Period = qmk_report_period;

// A jobs filter ends its groups here: records of no job (the two logons) stay out.
const std::string kOther = ")";
// Each of the four alternatives has its own marker, so one job takes four values and two jobs take
// eight. The text is compared exactly, down to OR inside a job and Or between jobs.
const std::string kJobAnyType =
    "((to_obj_type = 'job' AND to_obj_id = ?) OR (to_obj_type = 'batch' AND batches_idjob = ?) OR "
    "(to_obj_type = 'document' AND doc_idjob = ?) OR (to_obj_type = 'document_type' AND doctypes_idjob = ?))";

// Takes calendar numbers: 2026, 3, 18 is stored as year 126, month 2, day 18. A tm_isdst of -1
// leaves daylight saving for mktime to work out.
std::tm Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  time.tm_isdst = -1;
  return time;
}

// An empty key list is a state of its own: for users, jobs and activities it gives no condition,
// but under a chosen job an empty list of object types leaves the doctypes_idjob test alone.
qmk_report_list Ticked(std::vector<std::string> keys) { return {false, std::move(keys)}; }

// Makes the bound values comparable as one ordered list. A value of a type not tested here would
// add no entry, so the list would come out short and the comparison would fail.
std::vector<std::string> Texts(const std::vector<qmk_report_value>& values) {
  std::vector<std::string> texts;
  for (const auto& value : values) {
    if (const auto* text = std::get_if<std::string>(&value)) texts.push_back(*text);
    if (const auto* time = std::get_if<std::tm>(&value)) texts.push_back(FormatDbTime(*time));
    if (const auto* number = std::get_if<long long>(&value)) texts.push_back(std::to_string(*number));
  }
  return texts;
}

// The panels' states, the where part they give and how many records of the fixture it
// keeps, on Wednesday 18 March 2026 at 15:30.
struct Case {
  const char* name;
  std::function<void(qmk_report_filter&)> set;
  std::string where;
  std::vector<std::string> values;
  int records;
};

const std::vector<Case>& Cases() {
  // Relative periods count back from 18 March 15:30. Last 24 hours starts on 17 March at 15:30, so
  // that day's 15:00 logon is out and its 16:00 record is in; last month starts thirty days back,
  // on 16 February. Other tests pick cases by index, 0 for everything and 8 for one user, so a
  // case inserted before those shifts them.
  static const std::vector<Case> cases = {
      {"everything", [](qmk_report_filter&) {}, "", {}, 8},
      {"no period chosen", [](qmk_report_filter& f) { f.period = Period::None; }, "", {}, 8},
      {"today",
       [](qmk_report_filter& f) { f.period = Period::Today; },
       " WHERE (logdate >= ?)",
       {"2026-03-18 00:00:00"},
       1},
      {"last 24 hours",
       [](qmk_report_filter& f) { f.period = Period::Last24h; },
       " WHERE (logdate >= ?)",
       {"2026-03-17 15:30:00"},
       2},
      {"last week",
       [](qmk_report_filter& f) { f.period = Period::LastWeek; },
       " WHERE (logdate >= ?)",
       {"2026-03-11 15:30:00"},
       4},
      {"last month",
       [](qmk_report_filter& f) { f.period = Period::LastMonth; },
       " WHERE (logdate >= ?)",
       {"2026-02-16 15:30:00"},
       5},
      {"range, its next midnight excluded",
       [](qmk_report_filter& f) {
         f.period = Period::Range;
         // The times of day do not count: 17:00 goes back to midnight of 1 March, and 09:00 goes
         // on to the midnight after 31 March. The record of 31 March 23:59:59 is kept and the one
         // of 1 April 00:00:00 is not.
         f.date_from = Time(2016, 3, 1, 17, 0);
         f.date_to = Time(2016, 3, 31, 9, 0);
       },
       " WHERE (logdate >= ? AND logdate < ?)",
       {"2016-03-01 00:00:00", "2016-04-01 00:00:00"},
       2},
      {"nothing ticked in any list",
       [](qmk_report_filter& f) { f.users = f.jobs = f.objtypes = f.activities = Ticked({}); },
       "",
       {},
       8},
      {"one user", [](qmk_report_filter& f) { f.users = Ticked({"U2"}); }, " WHERE ((id_usr = ?))", {"U2"}, 4},
      {"a job with every object type",
       [](qmk_report_filter& f) { f.jobs = Ticked({"J1"}); },
       " WHERE (" + kJobAnyType + kOther,
       {"J1", "J1", "J1", "J1"},
       4},
      {"a job with chosen object types, one unknown",
       [](qmk_report_filter& f) {
         f.jobs = Ticked({"J1"});
         // The key that is no object type leaves nothing in the text or the values. The user type
         // is tested with doctypes_idjob, which the fixture's user record does not meet, so just
         // the batch record is left.
         f.objtypes = Ticked({"batch", "x' OR 1=1 --", "user"});
       },
       " WHERE ((to_obj_type = 'batch' AND batches_idjob = ?) Or (to_obj_type = 'user' AND doctypes_idjob = ?)" +
           kOther,
       {"J1", "J1"},
       1},
      {"a job without object types",
       [](qmk_report_filter& f) {
         f.jobs = Ticked({"J1"});
         // With no type ticked one marker is enough, and it keeps the ZoneCreated record of T1,
         // whose job is J1.
         f.objtypes = Ticked({});
       },
       " WHERE ((doctypes_idjob = ?)" + kOther,
       {"J1"},
       1},
      {"a job with an unknown object type only",
       [](qmk_report_filter& f) {
         f.jobs = Ticked({"J1"});
         // Ticking only unknown types differs from ticking none: the condition becomes 1 = 0 and
         // no record is kept.
         f.objtypes = Ticked({"folder"});
       },
       " WHERE (1 = 0)",
       {},
       0},
      {"a job of no records of its own among those of other jobs and of none",
       [](qmk_report_filter& f) { f.jobs = Ticked({"J3"}); },
       " WHERE (" + kJobAnyType + kOther,
       {"J3", "J3", "J3", "J3"},
       0},
      {"the other job",
       [](qmk_report_filter& f) { f.jobs = Ticked({"J2"}); },
       " WHERE (" + kJobAnyType + kOther,
       {"J2", "J2", "J2", "J2"},
       1},
      {"period, user, two jobs and two activities",
       [](qmk_report_filter& f) {
         f.period = Period::LastWeek;
         f.users = Ticked({"U1"});
         f.jobs = Ticked({"J1", "J2"});
         // The values follow the order of the parts, date, user, jobs, activities: 1 + 1 + 8 + 2 =
         // 12.
         f.activities = Ticked({"ZoneCreated", "JobLinked"});
       },
       " WHERE (logdate >= ?) and ((id_usr = ?)) and (" + kJobAnyType + " Or " + kJobAnyType + kOther +
           " and ((activity = ?) Or (activity = ?))",
       {"2026-03-11 15:30:00", "U1", "J1", "J1", "J1", "J1", "J2", "J2", "J2", "J2", "ZoneCreated", "JobLinked"},
       2},
  };
  return cases;
}

qmk_report_filter FilterOf(const Case& c) {
  qmk_report_filter filter;
  // Fixed here, so that relative periods give the same bounds on whatever day the tests run.
  filter.now = Time(2026, 3, 18, 15, 30);
  c.set(filter);
  return filter;
}

TEST(ReportFilterTest, PanelStatesGiveMarkersAndTheirValuesInOrder) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const qmk_report_statement where = qmk_report_where(FilterOf(c));
    EXPECT_EQ(where.sql, c.where);
    EXPECT_EQ(Texts(where.values), c.values);
    const qmk_report_statement count = qmk_report_count(FilterOf(c));
    EXPECT_EQ(count.sql, "SELECT COUNT(*) AS items FROM qmv_user_activity_view2" + c.where);
  }
}

TEST(ReportFilterTest, PagesAreOrderedStablyAndBoundByOffset) {
  const DbDialect dialect(DbEngine::SQLite);
  const qmk_report_filter filter = FilterOf(Cases()[8]);  // one user
  struct Order {
    int column;
    bool descending;
    std::string order;
  };
  // The id comes last as a tie-breaker, so records with equal names or dates keep one order from
  // page to page. Column 5 falls back to id ascending although descending is asked for.
  for (const auto& o : std::vector<Order>{{0, false, " ORDER BY name ASC, id ASC"},
                                          {1, true, " ORDER BY logdate DESC, id DESC"},
                                          {5, true, " ORDER BY id ASC"}}) {
    // The limit of 71 is written into the text, while the offset of 140 is a marker whose value
    // comes after those of the where part.
    const qmk_report_statement page = qmk_report_select(filter, dialect, o.column, o.descending, 71, 140);
    EXPECT_EQ(page.sql, "SELECT * FROM qmv_user_activity_view2 WHERE ((id_usr = ?))" + o.order + " LIMIT 71 OFFSET ?");
    EXPECT_EQ(Texts(page.values), (std::vector<std::string>{"U2", "140"}));
  }
  EXPECT_EQ(qmk_report_select(filter, dialect, 1, false).sql,
            "SELECT * FROM qmv_user_activity_view2 WHERE ((id_usr = ?)) ORDER BY logdate ASC, id ASC");
}

TEST(ReportFilterTest, TheChartFollowsThePeriodAndTheOneBeforeIt) {
  using G = qmk_report_granularity;
  // Periods chosen one after the other from the screen's start (scale 3, mode 6).
  struct Step {
    Period period;
    G granularity;
  };
  const std::vector<Step> steps = {
      {Period::All, G::Day},       {Period::Today, G::Hour}, {Period::Last24h, G::Hour},    {Period::All, G::Day},
      {Period::LastWeek, G::Week}, {Period::All, G::Week},   {Period::LastMonth, G::Month}, {Period::All, G::Month},
      {Period::Range, G::Month},   {Period::Today, G::Hour}, {Period::None, G::Hour}};
  int scale = 3, mode = 6;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // Each result is fed back in, because a period may keep what the one before it left: All after
    // LastWeek still charts by week, yet All after Last24h goes back to days.
    scale = qmk_report_chart_scale(steps[i].period, scale);
    mode = qmk_report_chart_mode(steps[i].period, mode);
    EXPECT_EQ(qmk_report_granularity_of(scale, mode), steps[i].granularity);
  }
}

// Runs the statements on a real database. The rows link up so that J1 is reached in four ways:
// directly, through batch B1, through document D1 of that batch and through document type T1.
class ReportFilterEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* sql : {
             "INSERT INTO qmv_users (id, name, type) VALUES ('U1', 'ana', 'admin'), ('U2', 'bea', 'operator')",
             "INSERT INTO qmv_jobs (id_job, job_name) VALUES ('J1', 'Facturas'), ('J2', 'Albaranes')",
             "INSERT INTO qmv_batches_status (id_batch, id_job, batch_name) VALUES ('B1', 'J1', 'Lote 1')",
             "INSERT INTO qmv_doc_status (id_doc, id_batch) VALUES ('D1', 'B1')",
             "INSERT INTO qmv_jobtypes (id_type, id_job, name) VALUES ('T1', 'J1', 'Factura')",
             "INSERT INTO qmv_user_activity (logdate, id_usr, activity, code, seconds, to_obj_id, to_obj_type) VALUES "
             "('2016-03-01 00:00:00', 'U1', 'UserLogon', 5, 1, '', ''), "
             "('2016-03-31 23:59:59', 'U1', 'UserOpenBatch', 1, 1, 'B1', 'batch'), "
             "('2016-04-01 00:00:00', 'U2', 'UserOpenBatch', 1, 1, 'J1', 'job'), "
             "('2026-03-18 09:00:00', 'U2', 'DocJoin', 6, 1, 'D1', 'document'), "
             "('2026-03-17 16:00:00', 'U1', 'ZoneCreated', 6, 1, 'T1', 'document_type'), "
             "('2026-03-12 10:00:00', 'U1', 'JobLinked', 1, 1, 'J2', 'job'), "
             "('2026-02-20 10:00:00', 'U2', 'UserSettingsChanged', 1, 1, 'U1', 'user'), "
             "('2026-03-17 15:00:00', 'U2', 'UserLogon', 5, 1, NULL, NULL)",
         }) {
      qmk_recordset rs(*client_);
      // A fatal failure in SetUp keeps the test body from running, so no test counts records in a
      // half-filled database.
      ASSERT_GE(rs.do_execute(sql), 0) << rs.last_error();
    }
  }

  // Binds first and then selects, since the text holds only markers. EXPECT is used because the
  // fatal ASSERT macros need a function that returns void.
  std::vector<std::vector<std::string>> Rows(const qmk_report_statement& statement,
                                             const std::vector<std::string>& columns) {
    qmk_recordset query(*client_);
    qmk_report_bind(query, statement);
    EXPECT_TRUE(query.do_select(statement.sql)) << query.last_error();
    std::vector<std::vector<std::string>> rows;
    for (; !query.is_eof(); query.move_next()) {
      rows.emplace_back();
      for (const auto& column : columns) rows.back().push_back(query.get_val_string(column));
    }
    return rows;
  }
};

TEST_P(ReportFilterEngineTest, EveryStatementRunsAndKeepsTheExpectedRecords) {
  const DbDialect dialect = client_->db().dialect();
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const qmk_report_filter filter = FilterOf(c);
    EXPECT_EQ(Rows(qmk_report_count(filter), {"items"}),
              (std::vector<std::vector<std::string>>{{std::to_string(c.records)}}));
    // The limit of 70 is far above the eight records, so the page holds the whole result.
    EXPECT_EQ(static_cast<int>(Rows(qmk_report_select(filter, dialect, 1, true, 70, 0), {"id"}).size()), c.records);
    for (auto granularity : {qmk_report_granularity::Hour, qmk_report_granularity::Day, qmk_report_granularity::Week,
                             qmk_report_granularity::Month}) {
      // Whatever the bucket size, each record must fall into exactly one bucket, so the items add
      // up to the case's count. A case without records gives no rows and a total of 0.
      int total = 0;
      for (const auto& row : Rows(qmk_report_chart(filter, dialect, granularity), {"items"}))
        total += std::stoi(row[0]);
      EXPECT_EQ(total, c.records);
    }
  }
}

TEST_P(ReportFilterEngineTest, PagesFollowTheOrderWithoutRepeatsOrGaps) {
  const DbDialect dialect = client_->db().dialect();
  const qmk_report_filter filter = FilterOf(Cases()[0]);
  std::vector<std::string> whole, paged;
  for (const auto& row : Rows(qmk_report_select(filter, dialect, 0, false), {"name", "id"}))
    whole.push_back(row[0] + "/" + row[1]);
  // Offsets 0, 3 and 6 give pages of 3, 3 and 2 records. Ordered by name, the four records of ana
  // come before the four of bea.
  for (long long offset = 0; offset < 8; offset += 3)
    for (const auto& row : Rows(qmk_report_select(filter, dialect, 0, false, 3, offset), {"name", "id"}))
      paged.push_back(row[0] + "/" + row[1]);
  EXPECT_EQ(paged, whole);
  ASSERT_EQ(whole.size(), 8u);
  EXPECT_EQ(whole.front().substr(0, 4), "ana/");
  EXPECT_EQ(whole.back().substr(0, 4), "bea/");
}

TEST_P(ReportFilterEngineTest, DownloadPiecesFollowEachOrderWithoutRepeatsOrGaps) {
  // A record without a user's name and two with the same date.
  qmk_recordset extra(*client_);
  ASSERT_GE(extra.do_execute("INSERT INTO qmv_user_activity (logdate, id_usr, activity, code, seconds) VALUES "
                             "('2026-03-17 15:00:00', 'gone', 'UserLogon', 5, 1)"),
            0)
      << extra.last_error();
  const DbDialect dialect = client_->db().dialect();
  const qmk_report_filter filter = FilterOf(Cases()[0]);
  for (int column : {0, 1, 4})
    for (bool descending : {false, true}) {
      SCOPED_TRACE(std::to_string(column) + (descending ? " descending" : " ascending"));
      std::vector<std::string> whole, pieces;
      for (const auto& row : Rows(qmk_report_select_after(filter, dialect, column, descending, 100, nullptr), {"id"}))
        whole.push_back(row[0]);
      // Empty for the first piece, which then starts at the beginning; later pieces start after
      // the record held here.
      std::optional<qmk_report_mark> mark;
      // Nine records in pieces of two need five rounds: 2 + 2 + 2 + 2 + 1.
      for (int piece = 0; piece < 5; ++piece) {
        qmk_recordset query(*client_);
        const qmk_report_statement statement =
            qmk_report_select_after(filter, dialect, column, descending, 2, mark ? &*mark : nullptr);
        qmk_report_bind(query, statement);
        ASSERT_TRUE(query.do_select(statement.sql)) << query.last_error();
        for (; !query.is_eof(); query.move_next()) {
          pieces.push_back(query.get_val_string("id"));
          // Overwritten on each row, so the last row of a piece stays. The mark carries the id as
          // well, because two records share the date 2026-03-17 15:00:00 and the date alone could
          // not tell where to go on.
          mark = qmk_report_mark{query.get_val_string("name"), *query.get_val_date("logdate"), query.get_val_int("id")};
        }
      }
      EXPECT_EQ(whole.size(), 9u);
      EXPECT_EQ(pieces, whole);
    }
}

TEST_P(ReportFilterEngineTest, BucketsStartOnTheirDayMondayOrFirstOfTheMonth) {
  const DbDialect dialect = client_->db().dialect();
  qmk_report_filter filter = FilterOf(Cases()[0]);
  filter.period = Period::LastWeek;
  // Cuts the slot to its date and adds the hour only for hourly buckets, where the date alone
  // would not tell two slots apart.
  auto slots = [&](qmk_report_granularity granularity) {
    std::vector<std::string> found;
    for (const auto& row : Rows(qmk_report_chart(filter, dialect, granularity), {"slot", "hour", "Activity", "items"}))
      found.push_back(row[0].substr(0, 10) + (granularity == qmk_report_granularity::Hour ? " " + row[1] : "") + " " +
                      row[2] + " " + row[3]);
    return found;
  };
  // 12 March is a Thursday and goes to Monday 9 March; 17 and 18 March go to Monday 16 March. A
  // bucket may start before the period does: the period begins on 11 March.
  EXPECT_EQ(slots(qmk_report_granularity::Week),
            (std::vector<std::string>{"2026-03-09 JobLinked 1", "2026-03-16 DocJoin 1", "2026-03-16 UserLogon 1",
                                      "2026-03-16 ZoneCreated 1"}));
  EXPECT_EQ(slots(qmk_report_granularity::Month),
            (std::vector<std::string>{"2026-03-01 DocJoin 1", "2026-03-01 JobLinked 1", "2026-03-01 UserLogon 1",
                                      "2026-03-01 ZoneCreated 1"}));
  // Yesterday 15:00 and 16:00 and today 09:00 are three hours of their own days.
  filter.period = Period::Last24h;
  // Moved from 15:30 to 15:00, so the bound falls exactly on the 15:00 logon, which the >=
  // comparison keeps.
  filter.now = Time(2026, 3, 18, 15, 0);
  EXPECT_EQ(
      slots(qmk_report_granularity::Hour),
      (std::vector<std::string>{"2026-03-17 15 UserLogon 1", "2026-03-17 16 ZoneCreated 1", "2026-03-18 9 DocJoin 1"}));
}

CORE_INSTANTIATE_ENGINES(ReportFilterEngineTest);

}  // namespace
