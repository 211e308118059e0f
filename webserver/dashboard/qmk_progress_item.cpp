/*
 * Parses a progress event's item by splitting it at its semicolon, then each half at its dash, and
 * gives nothing if any piece fails.
 */
#include "qmk_progress_item.h"

#include <charconv>

namespace {

// The whole text must be a number: "", "10x", " 3" and values too large for an int are refused.
bool ParseNumber(const std::string& text, int& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

std::optional<qmk_progress_item::Count> ParseCount(const std::string& text) {
  const size_t dash = text.find('-');
  // A second dash is refused, so "3-10-2" and "-3-10" give nothing.
  if (dash == std::string::npos || text.find('-', dash + 1) != std::string::npos) return std::nullopt;
  qmk_progress_item::Count count;
  count.text = text;
  if (!ParseNumber(text.substr(0, dash), count.done) || !ParseNumber(text.substr(dash + 1), count.total))
    return std::nullopt;
  return count;
}

}  // namespace

std::optional<qmk_progress_item::Counts> qmk_progress_item::ParseItem(const std::string& item) {
  const size_t semicolon = item.find(';');
  // "3-10" and "1-2;3-4;5-6" both fail here.
  if (semicolon == std::string::npos || item.find(';', semicolon + 1) != std::string::npos) return std::nullopt;
  const auto operations = ParseCount(item.substr(0, semicolon));
  const auto elements = ParseCount(item.substr(semicolon + 1));
  if (!operations || !elements) return std::nullopt;
  return Counts{*operations, *elements};
}
