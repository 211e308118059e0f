/*
 * Turns the text of daily windows into minute ranges and tests clock times against them. Parse
 * replaces the former list on each call, and one bad item empties it, so Contains then answers 0
 * until a valid text is parsed.
 */
#include "TimeFrameList.h"

#include <optional>

namespace {

// The limit is checked after each digit, so a long digit string is refused before the int can
// overflow.
std::optional<int> Number(const std::string& text, int maximum) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > maximum) return std::nullopt;
  }
  return value;
}

// "HH:MM" as the minute of the day.
std::optional<int> Minute(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::optional<int> hours = Number(text.substr(0, colon), 24);
  const std::optional<int> minutes = Number(text.substr(colon + 1), 59);
  if (!hours || !minutes) return std::nullopt;
  return *hours * 60 + *minutes;
}

// "08:00-12:30" gives 480 and 750. A second dash lands in the end's minutes and is refused as a
// non-digit.
std::optional<TimeFrameList::Range> ParseRange(const std::string& text) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) return std::nullopt;
  const std::optional<int> start = Minute(text.substr(0, dash));
  const std::optional<int> end = Minute(text.substr(dash + 1));
  if (!start || !end) return std::nullopt;
  return TimeFrameList::Range{*start, *end};
}

}  // namespace

int TimeFrameList::Parse(const std::string& text) {
  text_ = text;
  ranges_.clear();
  size_t from = 0;
  // An empty text or a closing ";" yields one last empty item, then `from` passes the size and the
  // loop ends.
  while (from <= text.size()) {
    size_t to = text.find(';', from);
    if (to == std::string::npos) to = text.size();
    const std::string item = text.substr(from, to - from);
    from = to + 1;
    if (item.empty()) continue;  // "a;;b" or a closing ";"
    const std::optional<Range> range = ParseRange(item);
    if (!range) {
      ranges_.clear();
      return 0;
    }
    ranges_.push_back(*range);
  }
  return 1;
}

int TimeFrameList::Contains(const std::tm& when) const {
  const bool valid = when.tm_hour >= 0 && when.tm_hour < 24 && when.tm_min >= 0 && when.tm_min < 60;
  const int t = valid ? when.tm_hour * 60 + when.tm_min : -1;
  if (t < 0) return 0;
  for (const Range& range : ranges_) {
    // "22:00-06:00" is 1320 to 360: 23:30 (1410) passes by the start, 05:00 (300) by the end.
    const bool inside =
        range.start <= range.end ? range.start <= t && t <= range.end : t >= range.start || t <= range.end;
    if (inside) return 1;
  }
  return 0;
}
