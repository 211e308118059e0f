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
