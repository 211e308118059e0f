#pragma once
// Wt's date and time format patterns, shared by WDate, WTime and WDateTime: d dd ddd dddd,
// M MM MMM MMMM, yy yyyy, h hh H HH, m mm, s ss, z zzz, AP ap A a; text in single quotes
// and every other character stand as they are. Day and month names are those of the
// locale's language (Spanish or English).

#include <optional>
#include <string>

namespace webui {

class DateTimeFormat {
 public:
  struct Fields {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 1;  // 1 Monday ... 7 Sunday
  };

  // Writes the fields through the pattern; date tokens are left out when hasDate is false,
  // time tokens when hasTime is false.
  static std::string format(const Fields& fields, const std::string& pattern, bool hasDate, bool hasTime,
                            const std::string& locale);
  // Reads text that must match the whole pattern; nullopt otherwise. Fields the pattern
  // does not name keep their defaults (year 2000, January, day 1, midnight). Ranges are
  // checked by the caller.
  static std::optional<Fields> parse(const std::string& text, const std::string& pattern, const std::string& locale);
};

}  // namespace webui
