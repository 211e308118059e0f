#pragma once
// A date with a time of day, as Wt's WDateTime (UTC): null when made empty, valid when
// both parts are; seconds and days arithmetic, time_t conversion and Wt's text patterns.

#include "WDate.h"
#include "WTime.h"

#include <ctime>
#include <string>

namespace webui {

class WDateTime {
 public:
  WDateTime() = default;  // null
  WDateTime(const WDate& date, const WTime& time) : date_(date), time_(time) {}
  explicit WDateTime(const WDate& date) : date_(date), time_(0, 0) {}

  // Null when both parts are: made empty, from a null date and time, or read from text
  // that does not match.
  bool isNull() const { return date_.isNull() && time_.isNull(); }
  bool isValid() const { return date_.isValid() && time_.isValid(); }
  const WDate& date() const { return date_; }
  const WTime& time() const { return time_; }
  void setDate(const WDate& date) { date_ = date; }
  void setTime(const WTime& time) { time_ = time; }

  WDateTime addSecs(long long seconds) const { return addMSecs(seconds * 1000); }
  WDateTime addMSecs(long long msecs) const;
  WDateTime addDays(int days) const { return WDateTime(date_.addDays(days), time_); }
  // The day is clamped to the end of the month reached.
  WDateTime addMonths(int months) const { return WDateTime(date_.addMonths(months), time_); }
  WDateTime addYears(int years) const { return WDateTime(date_.addYears(years), time_); }
  long long secsTo(const WDateTime& other) const;
  std::time_t toTime_t() const;
  static WDateTime fromTime_t(std::time_t seconds);

  std::string toString() const { return toString(defaultFormat()); }
  std::string toString(const std::string& format) const;
  static WDateTime fromString(const std::string& text) { return fromString(text, defaultFormat()); }
  // Null when the text does not match the format.
  static WDateTime fromString(const std::string& text, const std::string& format);
  static std::string defaultFormat() { return "ddd MMM d HH:mm:ss yyyy"; }
  static WDateTime currentDateTime();  // in UTC

  bool operator==(const WDateTime& other) const = default;
  bool operator<(const WDateTime& other) const {
    return date_ != other.date_ ? date_ < other.date_ : time_ < other.time_;
  }
  bool operator>(const WDateTime& other) const { return other < *this; }
  bool operator<=(const WDateTime& other) const { return !(other < *this); }
  bool operator>=(const WDateTime& other) const { return !(*this < other); }

 private:
  long long msecsSinceEpoch() const;
  static WDateTime fromMSecsSinceEpoch(long long msecs);

  WDate date_;
  WTime time_;
};

}  // namespace webui
