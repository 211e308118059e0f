#pragma once
// The daily windows of a hot-folder task: "HH:MM-HH:MM" ranges joined by ";", kept as start
// and end minute of the day. A range whose start is after its end runs over midnight; both
// bounds belong to the range.

#include <ctime>
#include <string>
#include <vector>

class TimeFrameList {
 public:
  struct Range {
    int start = 0;  // minutes after midnight
    int end = 0;
  };

  // 1 for a valid list (also one that yields no range), 0 for an invalid one, which keeps no
  // range. Each of the four numbers of a range is digits only (empty counts as 0), hours 0
  // to 24, minutes 0 to 59.
  int Parse(const std::string& text);
  // 1 when the time of day of `when` lies in one of the ranges; 0 otherwise, also for an
  // empty list or an invalid date-time.
  int Contains(const std::tm& when) const;

  const std::vector<Range>& ranges() const { return ranges_; }
  const std::string& text() const { return text_; }

 private:
  std::vector<Range> ranges_;
  std::string text_;
};
