#pragma once
// A calendar date with an optional time of day and a valid flag, the "date with status" that
// the date helpers read and write. A default-made value is invalid.

class DateValue {
 public:
  DateValue() = default;
  // Valid for a Gregorian date of the years 100..9999 and a time of 00:00:00..23:59:59;
  // otherwise the value is invalid.
  DateValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  bool IsValid() const { return valid_; }
  // The parts of a valid value; all -1 for an invalid one.
  int Year() const { return valid_ ? year_ : -1; }
  int Month() const { return valid_ ? month_ : -1; }
  int Day() const { return valid_ ? day_ : -1; }
  int Hour() const { return valid_ ? hour_ : -1; }
  int Minute() const { return valid_ ? minute_ : -1; }
  int Second() const { return valid_ ? second_ : -1; }
  // 0 for Sunday to 6 for Saturday; -1 for an invalid value.
  int DayOfWeek() const;

  bool operator==(const DateValue& other) const = default;

 private:
  bool valid_ = false;
  int year_ = 0;
  int month_ = 0;
  int day_ = 0;
  int hour_ = 0;
  int minute_ = 0;
  int second_ = 0;
};
