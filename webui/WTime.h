#pragma once
// A time of day with milliseconds, as Wt's WTime: null when made empty, invalid when out
// of range; seconds arithmetic wraps at midnight; text in Wt's patterns ("HH:mm:ss").

#include <string>

namespace webui {

class WTime {
 public:
  WTime() = default;  // null
  WTime(int hour, int minute, int second = 0, int msec = 0) { setHMS(hour, minute, second, msec); }

  void setHMS(int hour, int minute, int second, int msec = 0);
  bool isNull() const { return null_; }
  bool isValid() const { return valid_; }
  int hour() const { return msecs_ / 3'600'000; }
  int minute() const { return msecs_ / 60'000 % 60; }
  int second() const { return msecs_ / 1000 % 60; }
  int msec() const { return msecs_ % 1000; }

  WTime addSecs(int seconds) const { return addMSecs(seconds * 1000); }
  WTime addMSecs(int msecs) const;
  int secsTo(const WTime& other) const { return msecsTo(other) / 1000; }
  int msecsTo(const WTime& other) const;

  std::string toString() const { return toString(defaultFormat()); }
  std::string toString(const std::string& format) const;
  static WTime fromString(const std::string& text) { return fromString(text, defaultFormat()); }
  // Null when the text does not match the format.
  static WTime fromString(const std::string& text, const std::string& format);
  static std::string defaultFormat() { return "HH:mm:ss"; }
  static WTime currentTime();        // in UTC
  static WTime currentServerTime();  // in the server's time zone

  bool operator==(const WTime& other) const = default;
  bool operator<(const WTime& other) const { return msecs_ < other.msecs_; }
  bool operator>(const WTime& other) const { return other < *this; }
  bool operator<=(const WTime& other) const { return !(other < *this); }
  bool operator>=(const WTime& other) const { return !(*this < other); }

  // Milliseconds since midnight (0 when invalid).
  int msecsSinceMidnight() const { return msecs_; }

 private:
  int msecs_ = 0;
  bool null_ = true;
  bool valid_ = false;
};

}  // namespace webui
