#include <webserver/reports/qmk_stats_period.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::tm At(int year, int month, int day, int hour = 0, int minute = 0) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  return time;
}

std::string Text(const std::optional<std::tm>& time) {
  if (!time) return "-";
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &*time);
  return buffer;
}

}  // namespace

// Each period's bounds for "now" values at the edges: the first of a month, 1 January, a
// Monday, a Sunday, the last minute of a leap day.
TEST(StatsPeriodBounds, EachPeriodStartsAndEndsAtMidnightOfItsDays) {
  using P = qmk_stats_period;
  struct Case {
    std::tm now;
    P period;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {At(2026, 3, 1, 9, 30), P::Today, "2026-03-01 00:00", "2026-03-02 00:00"},
      {At(2026, 3, 1, 9, 30), P::Yesterday, "2026-02-28 00:00", "2026-03-01 00:00"},
      {At(2026, 3, 1, 9, 30), P::ThisMonth, "2026-03-01 00:00", "-"},
      {At(2026, 3, 1, 9, 30), P::LastMonth, "2026-02-01 00:00", "2026-03-01 00:00"},
      // 1 March 2026 is a Sunday: its week began on Monday 23 February.
      {At(2026, 3, 1, 9, 30), P::ThisWeek, "2026-02-23 00:00", "-"},
      {At(2026, 3, 1, 9, 30), P::LastWeek, "2026-02-16 00:00", "2026-02-23 00:00"},
      // 1 January 2026 is a Thursday.
      {At(2026, 1, 1, 0, 0), P::Yesterday, "2025-12-31 00:00", "2026-01-01 00:00"},
      {At(2026, 1, 1, 0, 0), P::ThisWeek, "2025-12-29 00:00", "-"},
      {At(2026, 1, 1, 0, 0), P::LastWeek, "2025-12-22 00:00", "2025-12-29 00:00"},
      {At(2026, 1, 1, 0, 0), P::LastMonth, "2025-12-01 00:00", "2026-01-01 00:00"},
      // A Monday is the first day of its own week.
      {At(2026, 1, 5, 23, 59), P::ThisWeek, "2026-01-05 00:00", "-"},
      {At(2026, 1, 5, 23, 59), P::LastWeek, "2025-12-29 00:00", "2026-01-05 00:00"},
      {At(2026, 1, 5, 23, 59), P::Today, "2026-01-05 00:00", "2026-01-06 00:00"},
      {At(2024, 2, 29, 23, 59), P::Today, "2024-02-29 00:00", "2024-03-01 00:00"},
      {At(2024, 3, 31, 12, 0), P::LastMonth, "2024-02-01 00:00", "2024-03-01 00:00"},
      {At(2026, 3, 1, 9, 30), P::All, "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.now) + " period " + std::to_string(static_cast<int>(c.period)));
    qmk_stats_bounds bounds = qmk_stats_period_bounds(c.period, c.now);
    EXPECT_EQ(Text(bounds.from), c.from);
    EXPECT_EQ(Text(bounds.to), c.to);
  }
}
