/*
 * Keeps the status texts as single strings of number, date and text joined without separators,
 * oldest at the front. Append writes them, and NewestFirst walks them backwards and has Split cut
 * each one apart again by position.
 */
#include "ActivityList.h"

#include <common/DateUtils.h>

#include <cstdio>
#include <ostream>

namespace {

// Split relies on these widths, so they must match the formats in Append.
constexpr size_t kNumberLength = 8;
constexpr size_t kDateLength = 19;

}  // namespace

ActivityList& ActivityList::Instance() {
  static ActivityList list;
  return list;
}

void ActivityList::Append(const std::string& text, std::ostream* echo, std::time_t when) {
  std::lock_guard lock(mutex_);
  if (echo) *echo << text << "\r\n" << std::flush;
  char number[24];
  std::snprintf(number, sizeof number, "%08llu", static_cast<unsigned long long>(++counter_));
  entries_.push_back(number + FormatLocalTime(when, "%Y-%m-%d %H:%M:%S") + text);
  // Each call adds one entry, so dropping one from the front is enough to hold the limit.
  if (entries_.size() > kLimit) entries_.pop_front();
}

std::vector<ActivityList::Entry> ActivityList::NewestFirst() const {
  std::lock_guard lock(mutex_);
  std::vector<Entry> newest;
  newest.reserve(entries_.size());
  for (auto kept = entries_.rbegin(); kept != entries_.rend(); ++kept) newest.push_back(Split(*kept));
  return newest;
}

ActivityList::Entry ActivityList::Split(const std::string& kept) {
  Entry entry;
  entry.number = kept.substr(0, kNumberLength);
  // substr throws when its start lies past the end; with these checks a short text just leaves the
  // later fields empty.
  if (kept.size() > kNumberLength) entry.date = kept.substr(kNumberLength, kDateLength);
  if (kept.size() > kNumberLength + kDateLength) entry.text = kept.substr(kNumberLength + kDateLength);
  return entry;
}
