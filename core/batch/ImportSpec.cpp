/*
 * Writes and reads the option text of an import. Item and PagesItem build single items; the
 * constructor splits a whole text and hands each item to ReadItem, which fills the drop mark, the
 * page choice and the map of values. Quoting and its undoing are spread over Quoted, SplitItems
 * and Unquoted, which must change together. PageChoiceHolds then applies the page choice, one page
 * at a time.
 */
#include "ImportSpec.h"

#include <cstdlib>
#include <vector>

namespace {

bool NeedsQuotes(const std::string& value) { return value.find_first_of(";=*\"") != std::string::npos; }

std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Splits at ";" outside quotes, keeping each item's quotes for ReadItem.
std::vector<std::string> SplitItems(const std::string& text) {
  std::vector<std::string> items;
  std::string current;
  bool quoted = false;
  for (char c : text) {
    // A doubled inner quote flips this twice, so the state after it is the same and a later ";" is
    // still inside the value.
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      items.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  items.push_back(current);
  return items;
}

std::string Unquoted(const std::string& value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
  std::string out;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    out += value[i];
    // Skips the second of a doubled quote, so "a""b" gives a"b; the bound keeps the closing quote
    // from counting as part of a pair.
    if (value[i] == '"' && i + 2 < value.size() && value[i + 1] == '"') ++i;
  }
  return out;
}

std::string PageChars(const std::string& pages) {
  std::string out;
  for (char c : pages)
    if ((c >= '0' && c <= '9') || c == '-' || c == ',') out += c;
  return out;
}

}  // namespace

std::string ImportSpec::Item(const std::string& name, const std::string& value) {
  return name + "=" + (NeedsQuotes(value) ? Quoted(value) : value) + ";";
}

// The leading ";" closes an item written before it without one of its own.
std::string ImportSpec::PagesItem(const std::string& pages) { return ";PagesToExtact=*(" + PageChars(pages) + ")*;"; }

ImportSpec::ImportSpec(const std::string& text) {
  for (const std::string& item : SplitItems(text)) ReadItem(item);
}

void ImportSpec::ReadItem(const std::string& item) {
  std::string rest = item;
  // The mark follows the last item, with or without ";" before it. A quoted value ends with
  // its quote and an unquoted one holds no "*", so no value can end with the mark.
  const std::string mark = kModeDropFiles;
  if (rest.size() >= mark.size() && rest.compare(rest.size() - mark.size(), mark.size(), mark) == 0) {
    drop_files_ = true;
    rest.erase(rest.size() - mark.size());
  }
  size_t equals = rest.find('=');
  if (equals == std::string::npos || equals == 0) return;
  std::string name = rest.substr(0, equals);
  std::string value = Unquoted(rest.substr(equals + 1));
  if (name == "PagesToExtact") {
    // The length test keeps the two marks from overlapping. "*(1-3,5)*" has 9 characters and
    // yields the 5 in the middle, "1-3,5"; "*()*" yields an empty choice that still counts as
    // made.
    if (value.size() >= 4 && value.compare(0, 2, "*(") == 0 && value.compare(value.size() - 2, 2, ")*") == 0) {
      pages_ = PageChars(value.substr(2, value.size() - 4));
      has_pages_ = true;
    }
    return;
  }
  // A name given twice keeps its last value.
  values_[name] = value;
}

std::string ImportSpec::Value(const std::string& name) const {
  auto found = values_.find(name);
  return found == values_.end() ? std::string() : found->second;
}

bool PageChoiceHolds(const std::string& choice, int page, int count) {
  if (choice.empty()) return true;
  size_t start = 0;
  while (start <= choice.size()) {
    size_t comma = choice.find(',', start);
    std::string range = choice.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t dash = range.find('-');
    // Empty parts, as after a trailing comma, name no page.
    if (!range.empty()) {
      // With 10 pages, "8-" runs from 8 (atoi stops at the dash) to 10, "-4" from 1 to 4, and "5"
      // is 5 to 5.
      int first = dash == 0 ? 1 : std::atoi(range.c_str());
      int last = dash == std::string::npos  ? first
                 : dash + 1 == range.size() ? count
                                            : std::atoi(range.c_str() + dash + 1);
      if (page >= first && page <= last) return true;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return false;
}
