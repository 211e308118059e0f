/*
 * Builds CSV lines by passing each value through CsvField, which quotes it and puts an apostrophe
 * before text that StartsLikeAFormula picks out.
 */
#include "CsvText.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool IsNumber(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // The whole text must be read: "-5" is a number, but "-5+A1" stops at the second sign and is
  // not.
  return end == text.c_str() + text.size() && errno == 0 && std::isfinite(value);
}

bool StartsLikeAFormula(const std::string& text) {
  if (text.empty()) return false;
  const char first = text.front();
  const bool formula_start = first == '=' || first == '+' || first == '-' || first == '@';
  return (formula_start && !IsNumber(text)) || first == '\t' || first == '\r';
}

}  // namespace

std::string CsvField(const std::string& value) {
  std::string field = "\"";
  if (StartsLikeAFormula(value)) field += '\'';
  for (char c : value) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

std::string CsvLine(const std::vector<std::string>& values, char separator) {
  std::string line;
  for (const auto& value : values) {
    // Even an empty value gives two quotes, so line is empty only before the first value.
    if (!line.empty()) line += separator;
    line += CsvField(value);
  }
  return line + "\n";
}
