#pragma once
// Date-times as the database holds them: local time to the second, written and read as
// "YYYY-MM-DD HH:MM:SS" (the text SQLite stores and PostgreSQL's timestamp prints).

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

std::tm ToLocalTm(std::chrono::system_clock::time_point time);
std::chrono::system_clock::time_point FromLocalTm(std::tm time);
std::tm NowLocalTm();
std::string FormatDbTime(const std::tm& time);
std::optional<std::tm> ParseDbTime(const std::string& text);

// The name of this process's local time zone as PostgreSQL knows zones: TZ (without a leading
// ":"; a zoneinfo path gives its zone name), else the zone /etc/localtime links to, else
// /etc/timezone, else "UTC" (what the C library then uses). Empty for a TZ path outside the
// zoneinfo tree, which has no name.
std::string LocalTimeZoneName();
// The same from the given sources (TZ's value or nullptr, the target of /etc/localtime, the
// first line of /etc/timezone).
std::string TimeZoneNameOf(const char* tz, const std::string& localtime_target, const std::string& timezone_file);
