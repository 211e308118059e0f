// The rules of the document types pages that need no database: the period bounds at a fixed
// time, the download's CSV line, the master keys' count filter, search and table names.
#include "qmk_doctypes_query.h"
#include "qmk_doctypes_xls_query.h"
#include "qmk_masterkeys_rules.h"

#include <core/db/DbTime.h>

#include <gtest/gtest.h>

namespace {

// Dereferences the parsed time without a check, so the text must be a valid date and time.
std::tm At(const char* text) { return *ParseDbTime(text); }
// Turns a missing bound into the word "open", so that a case can state it as text like any other
// bound.
std::string Text(const std::optional<std::tm>& time) { return time ? FormatDbTime(*time) : "open"; }

// Wednesday 2025-01-01 is in week 1 with Monday 2024-12-30; Thursday 2026-03-12 is in a week
// of March that starts on Monday 2026-03-09.
TEST(XlsPeriodBounds, EachPeriodAtAFixedTime) {
  // The upper bounds differ in kind. Today ends at the next midnight with that instant included,
  // while yesterday stops just before midnight. This week runs on to the next New Year and does
  // not start before January 1: for 2025-01-01 it begins that day and not on Monday, December 30.
  // Last week does cross the year, giving December 23 to 30, and last month in January is the
  // previous December. This month has no upper bound.
  struct Case {
    const char* now;
    qmk_xls_period period;
    const char* from;
    bool from_included;
    const char* to;
    bool to_included;
  } cases[] = {
      {"2026-03-12 15:30:00", qmk_xls_period::Today, "2026-03-12 00:00:00", true, "2026-03-13 00:00:00", true},
      {"2026-03-12 15:30:00", qmk_xls_period::Yesterday, "2026-03-11 00:00:00", true, "2026-03-12 00:00:00", false},
      {"2026-03-12 15:30:00", qmk_xls_period::ThisWeek, "2026-03-09 00:00:00", true, "2027-01-01 00:00:00", false},
      {"2025-01-01 08:00:00", qmk_xls_period::ThisWeek, "2025-01-01 00:00:00", true, "2026-01-01 00:00:00", false},
      {"2026-03-12 15:30:00", qmk_xls_period::LastWeek, "2026-03-02 00:00:00", true, "2026-03-09 00:00:00", true},
      {"2025-01-01 08:00:00", qmk_xls_period::LastWeek, "2024-12-23 00:00:00", true, "2024-12-30 00:00:00", true},
      {"2026-03-12 15:30:00", qmk_xls_period::ThisMonth, "2026-03-01 00:00:00", true, "open", false},
      {"2026-03-12 15:30:00", qmk_xls_period::LastMonth, "2026-02-01 00:00:00", true, "2026-03-01 00:00:00", false},
      {"2026-01-05 10:00:00", qmk_xls_period::LastMonth, "2025-12-01 00:00:00", true, "2026-01-01 00:00:00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.now) + " period " + std::to_string(static_cast<int>(c.period)));
    const qmk_xls_bounds bounds = qmk_xls_period_bounds(c.period, At(c.now));
    EXPECT_EQ(Text(bounds.from), c.from);
    EXPECT_EQ(bounds.from_included, c.from_included);
    EXPECT_EQ(Text(bounds.to), c.to);
    // Without an upper bound there is nothing to include, so the flag is compared only when the
    // bound exists.
    if (bounds.to) {
      EXPECT_EQ(bounds.to_included, c.to_included);
    }
  }
  EXPECT_FALSE(qmk_xls_period_bounds(qmk_xls_period::None, At("2026-03-12 15:30:00")).from);
}

// Checks the exact SQL, since the placeholder names must agree with the dates bound later. The
// first argument is the creation period and the second the modification period, although the
// modification condition is written first.
TEST(XlsWhereClause, ModifiedFirstThenCreatedEachInParentheses) {
  const std::tm now = At("2026-03-12 15:30:00");
  // With no period the clause is empty, without even the word WHERE, so it can be appended to a
  // query as it is.
  EXPECT_EQ(qmk_xls_where_clause(qmk_xls_period::None, qmk_xls_period::None, now).sql, "");
  const qmk_xls_where both = qmk_xls_where_clause(qmk_xls_period::Today, qmk_xls_period::ThisMonth, now);
  EXPECT_EQ(both.sql,
            " WHERE (qmv_jobtypes.updated >= :updated_from) AND (qmv_jobtypes.created >= :created_from AND "
            "qmv_jobtypes.created <= :created_to)");
  // One date comes from this month, which has only a lower bound, and two from today.
  ASSERT_EQ(both.dates.size(), 3u);
  // The operator follows the bound's included flag: yesterday excludes its end and gives <, where
  // today above gives <=.
  EXPECT_EQ(qmk_xls_where_clause(qmk_xls_period::Yesterday, qmk_xls_period::None, now).sql,
            " WHERE (qmv_jobtypes.created >= :created_from AND qmv_jobtypes.created < :created_to)");
}

// Every field is quoted, even an empty one, and the line ends in a single line feed. A missing
// date becomes empty text, so its column stays in place.
TEST(XlsCsvLine, QuotedCommaSeparatedInnerQuotesDoubled) {
  EXPECT_EQ(qmk_xls_csv_line({"SVKEY", "Fecha,\"Importe\"", "", "1"}),
            "\"SVKEY\",\"Fecha,\"\"Importe\"\"\",\"\",\"1\"\n");
  EXPECT_EQ(qmk_xls_csv_date(At("2026-02-28 00:00:00")), "2026-02-28 00:00:00");
  EXPECT_EQ(qmk_xls_csv_date(std::nullopt), "");
}

// Modes 1 and 2 match exactly that count, while 3 and 10 mean that many or more, so a count of 10
// is listed under both. Mode 0 is not among the offered filters, but the rule accepts it and lists
// everything, as -1 does.
TEST(MasterKeysRules, CountFilterModes) {
  std::vector<int> modes;
  for (const qmk_masterkeys_filter& filter : qmk_masterkeys_filters()) modes.push_back(filter.mode);
  EXPECT_EQ(modes, (std::vector<int>{-1, 1, 2, 3, 10}));
  struct Case {
    int mode;
    std::vector<int> listed;  // of the counts 0, 1, 2, 3, 9, 10, 11
  } cases[] = {{-1, {0, 1, 2, 3, 9, 10, 11}},
               {0, {0, 1, 2, 3, 9, 10, 11}},
               {1, {1}},
               {2, {2}},
               {3, {3, 9, 10, 11}},
               {10, {10, 11}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    std::vector<int> listed;
    for (int count : {0, 1, 2, 3, 9, 10, 11})
      if (qmk_masterkeys_listed(c.mode, count)) listed.push_back(count);
    EXPECT_EQ(listed, c.listed);
  }
}

// The search finds a part anywhere in the text and ignores case; an empty search finds everything.
// The table prefix is treated more strictly: it is removed only at the very start and only in
// capitals, and a name made of the prefix alone becomes empty.
TEST(MasterKeysRules, SearchAndTableName) {
  EXPECT_TRUE(qmk_masterkeys_found("Mayus-ABC", "us-ab"));
  EXPECT_TRUE(qmk_masterkeys_found("Mayus-ABC", ""));
  EXPECT_FALSE(qmk_masterkeys_found("Mayus-ABC", "xyz"));
  const std::pair<const char*, const char*> names[] = {{"VARNPAT_Facturas", "Facturas"},
                                                       {"varnpat_otra", "varnpat_otra"},
                                                       {"VARNPAT_", ""},
                                                       {"XVARNPAT_A", "XVARNPAT_A"}};
  for (const auto& [stored, shown] : names) EXPECT_EQ(qmk_masterkeys_table_name(stored), shown) << stored;
}

// Numeric states are turned into words, and a state that is already a word passes through
// unchanged. For locks, an empty value counts as not locked, just like "0".
TEST(DoctypesWords, LegacyStatesAndLocks) {
  EXPECT_EQ(qmk_doctypes_state_word("0"), "toconfigure");
  EXPECT_EQ(qmk_doctypes_state_word("1"), "configured");
  EXPECT_EQ(qmk_doctypes_state_word("toreview"), "toreview");
  EXPECT_EQ(qmk_doctypes_lock_word("1"), "checkout");
  EXPECT_EQ(qmk_doctypes_lock_word("0"), "checkin");
  EXPECT_EQ(qmk_doctypes_lock_word(""), "checkin");
  EXPECT_EQ(qmk_doctypes_bare_id("{AB-1}"), "AB-1");
}

}  // namespace
