/*
 * Converts a date with a time of day to and from one count of milliseconds since the start of
 * 1970, and does the arithmetic on that count. msecsSinceEpoch() does not check validity itself,
 * so its callers test isValid() first. Text conversion goes through DateTimeFormat with the
 * current locale's name.
 */
#include "WDateTime.h"

#include "WLocale.h"
#include "web/DateTimeFormat.h"

#include <chrono>

namespace webui {
namespace {

constexpr long long kDayMSecs = 86'400'000;
constexpr int kUnixEpochJulianDay = 2440588;

// Rounds down where plain division rounds toward zero: -1 by 1000 gives -1, not 0, while the exact
// -2000 by 1000 stays -2.
long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

long long WDateTime::msecsSinceEpoch() const {
  // Widened before multiplying, since a 32-bit int would overflow after 24 days of milliseconds.
  return static_cast<long long>(date_.toJulianDay() - kUnixEpochJulianDay) * kDayMSecs + time_.msecsSinceMidnight();
}

WDateTime WDateTime::fromMSecsSinceEpoch(long long msecs) {
  long long days = floorDiv(msecs, kDayMSecs);
  // Rounding down keeps the rest within 0 to 86,399,999: for -1 the days are -1 and the rest
  // 86,399,999, the last millisecond of 1969-12-31.
  int rest = static_cast<int>(msecs - days * kDayMSecs);
  return WDateTime(WDate::fromJulianDay(static_cast<int>(days) + kUnixEpochJulianDay), WTime(0, 0).addMSecs(rest));
}

WDateTime WDateTime::addMSecs(long long msecs) const {
  if (!isValid()) return *this;
  return fromMSecsSinceEpoch(msecsSinceEpoch() + msecs);
}

long long WDateTime::secsTo(const WDateTime& other) const {
  if (!isValid() || !other.isValid()) return 0;
  // Drops the fraction toward zero in both directions: 1500 ms gives 1 and -1500 ms gives -1.
  return (other.msecsSinceEpoch() - msecsSinceEpoch()) / 1000;
}

std::time_t WDateTime::toTime_t() const {
  // The same number also means one second before the epoch, so a caller that needs to tell them
  // apart asks isValid().
  if (!isValid()) return static_cast<std::time_t>(-1);
  return static_cast<std::time_t>(floorDiv(msecsSinceEpoch(), 1000));
}

WDateTime WDateTime::fromTime_t(std::time_t seconds) {
  return fromMSecsSinceEpoch(static_cast<long long>(seconds) * 1000);
}

std::string WDateTime::toString(const std::string& format) const {
  if (!isValid()) return {};
  DateTimeFormat::Fields fields;
  fields.year = date_.year();
  fields.month = date_.month();
  fields.day = date_.day();
  fields.dayOfWeek = date_.dayOfWeek();
  fields.hour = time_.hour();
  fields.minute = time_.minute();
  fields.second = time_.second();
  fields.msec = time_.msec();
  return DateTimeFormat::format(fields, format, true, true, WLocale::currentLocale().name());
}

WDateTime WDateTime::fromString(const std::string& text, const std::string& format) {
  auto fields = DateTimeFormat::parse(text, format, WLocale::currentLocale().name());
  if (!fields) return WDateTime();
  return WDateTime(WDate(fields->year, fields->month, fields->day),
                   WTime(fields->hour, fields->minute, fields->second, fields->msec));
}

WDateTime WDateTime::currentDateTime() {
  auto now = std::chrono::system_clock::now();
  return fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

}  // namespace webui
