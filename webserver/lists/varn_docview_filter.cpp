/*
 * Turns the stored default filters and the typed search boxes into SQL conditions with bound
 * values. Both public functions find the catalogue entry by dbname, have one condition built per
 * usable entry and append its text and values together, which keeps the markers and the values in
 * step. A default filter chooses its condition by operator, a box by the column's type code; both
 * share the number comparison and the period ranges. An empty text in the result means that
 * nothing applied.
 */
#include "varn_docview_filter.h"

#include <webserver/reports/qmk_stats_period.h>

#include <common/DateUtils.h>
#include <core/db/DbCatalog.h>
#include <core/db/DbDialect.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>

namespace {

// The period of a default-filter operator or of a search box's word (by its place).
const std::vector<std::pair<std::string, qmk_stats_period>>& PeriodOperators() {
  // The order is part of the contract: DateBoxCondition pairs the context's period_words with
  // these entries by index, while default filters match the names.
  static const std::vector<std::pair<std::string, qmk_stats_period>> operators = {
      {"TODAY", qmk_stats_period::Today},         {"YESTERDAY", qmk_stats_period::Yesterday},
      {"THISWEEK", qmk_stats_period::ThisWeek},   {"PREVIOUSWEEK", qmk_stats_period::LastWeek},
      {"THISMONTH", qmk_stats_period::ThisMonth}, {"PREVIOUSMONTH", qmk_stats_period::LastMonth}};
  return operators;
}

// Only month and year change, so the day has to be one that the next month also has, such as the
// first. December (tm_mon 11) becomes month 0 of the next year.
std::tm FirstOfNextMonth(std::tm first) {
  if (++first.tm_mon == 12) {
    first.tm_mon = 0;
    ++first.tm_year;
  }
  return first;
}

// [from, to) of the period; this week and this month end where the next ones begin.
std::pair<std::tm, std::tm> PeriodBounds(qmk_stats_period period, const std::tm& now) {
  const qmk_stats_bounds bounds = qmk_stats_period_bounds(period, now);
  const std::tm from = bounds.from.value_or(now);
  // An upper bound that comes with the period is used as it is; the lines below supply one only
  // where it is absent.
  if (bounds.to) return {from, *bounds.to};
  if (period == qmk_stats_period::ThisWeek) return {from, qmk_stats_shift_days(from, 7)};
  return {from, FirstOfNextMonth(from)};
}

varn_docview_condition PeriodCondition(const std::string& column, qmk_stats_period period, const std::tm& now) {
  auto [from, to] = PeriodBounds(period, now);
  // The text holds a bare AND, so callers put it in brackets before joining it to other
  // conditions.
  return {column + " >= ? AND " + column + " < ?", {from, to}};
}

std::string TextOf(const view_field& field) {
  return field.text_column ? field.sql : "CAST(" + field.sql + " AS TEXT)";
}

bool IsIntegerStored(int db_type) { return db_type == DbCatalog::kInteger || db_type == DbCatalog::kBigInt; }
bool IsNumberStored(int db_type) { return IsIntegerStored(db_type) || db_type == DbCatalog::kDouble; }

// The value of a comparison as the column stores it; nullopt for a text that is no number in a
// number column.
std::optional<varn_docview_value> ComparedValue(const view_field& field, const std::string& text) {
  if (!IsNumberStored(field.db_type)) return varn_docview_value(text);
  char* end = nullptr;
  if (IsIntegerStored(field.db_type)) {
    // The number must use up the whole text. The empty text needs its own test, because there the
    // end pointer equals the start and the check would pass.
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (!text.empty() && end == text.c_str() + text.size()) return varn_docview_value(value);
  }
  // Also reached by integer columns: "12.5" stops the integer read at the point and is bound as
  // the double 12.5, while "12x" fails both reads and gives nullopt.
  const double value = std::strtod(text.c_str(), &end);
  if (!text.empty() && end == text.c_str() + text.size()) return varn_docview_value(value);
  return std::nullopt;
}

varn_docview_condition Comparison(const view_field& field, const std::string& op, const std::string& text) {
  auto value = ComparedValue(field, text);
  // A condition that is never true, rather than none: leaving it out would let through the rows
  // the comparison was meant to exclude.
  if (!value) return {"1 = 0", {}};
  return {field.sql + " " + op + " ?", {*value}};
}

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx): "año" has 4 bytes but
// counts as 3, the length that substr needs in STARTSWITH.
size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

std::optional<varn_docview_condition> DefaultCondition(const view_field& field, const def_filter& filter,
                                                       const varn_docview_filter_context& context) {
  const std::string& cond = filter.cond;
  // Variables are expanded before the operator is looked at, so the number check and the character
  // count see the final text. Without an expand function the stored value is used unchanged.
  const std::string value = context.expand ? context.expand(filter.value) : filter.value;
  if (cond == "=" || cond == ">=" || cond == "<=") return Comparison(field, cond, value);
  if (cond == "LIKE")
    return varn_docview_condition{context.dialect->ILike(TextOf(field), "?"), {DbDialect::LikeContains(value)}};
  // An equality on the prefix instead of a pattern, so "%" and "_" in the value are ordinary
  // characters. For "año" the first 3 characters are compared.
  if (cond == "STARTSWITH")
    return varn_docview_condition{
        " substr(" + TextOf(field) + ", 1, " + std::to_string(CharacterCount(value)) + ") = ? ", {value}};
  if (cond == "ISNULL") return varn_docview_condition{field.sql + " IS NULL", {}};
  if (cond == "ISNOTNULL") return varn_docview_condition{field.sql + " IS NOT NULL", {}};
  for (const auto& [name, period] : PeriodOperators())
    if (cond == name) return PeriodCondition(field.sql, period, context.now);
  return std::nullopt;  // no operator of the condition editor: skipped
}

// Adds no separator; the callers place AND or OR themselves. Text and values must be appended in
// the same order, since the markers are filled by position.
void Append(varn_docview_condition& to, const varn_docview_condition& part) {
  to.sql += part.sql;
  to.values.insert(to.values.end(), part.values.begin(), part.values.end());
}

std::string DayText(const std::tm& day) {
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

// Tries a period word first, then a BETWEEN range, then a single day. A text containing BETWEEN
// that does not parse adds no condition and is not tried as a day.
std::optional<varn_docview_condition> DateBoxCondition(const view_field& field, const std::string& text,
                                                       const varn_docview_filter_context& context) {
  const auto& words = context.period_words;
  // Stops at the shorter list, so a context with fewer period words is allowed.
  for (size_t i = 0; i < words.size() && i < PeriodOperators().size(); ++i)
    if (text == words[i]) {
      varn_docview_condition period = PeriodCondition(field.sql, PeriodOperators()[i].second, context.now);
      return varn_docview_condition{"(" + period.sql + ")", period.values};
    }
  if (text.find("BETWEEN") != std::string::npos) {
    // Quotes around the days are optional. With dd/MM/yyyy, "BETWEEN '01/02/2024' AND
    // '03/02/2024'" gives from 1 February up to, but not including, 4 February.
    static const std::regex range(R"(^\s*BETWEEN\s+'?([^']+?)'?\s+AND\s+'?([^']+?)'?\s*$)");
    std::smatch match;
    if (!std::regex_match(text, match, range)) return std::nullopt;
    auto first = ParseDateDay(match[1].str(), context.date_format);
    auto second = ParseDateDay(match[2].str(), context.date_format);
    if (!first || !second) return std::nullopt;
    // Both days belong to the range: it ends where the day after the second begins.
    return varn_docview_condition{"(" + field.sql + " >= ? AND " + field.sql + " < ?)",
                                  {*first, qmk_stats_shift_days(*second, 1)}};
  }
  auto day = ParseDateDay(text, context.date_format);
  if (!day) return std::nullopt;
  return varn_docview_condition{"(" + context.dialect->DateOf(field.sql) + " = ?)", {DayText(*day)}};
}

std::optional<varn_docview_condition> BoxCondition(const view_field& field, const std::string& text,
                                                   const varn_docview_filter_context& context) {
  // The catalogue's type selects the form of the condition, while Comparison goes by db_type to
  // decide how the value is bound.
  if (varn_docview_is_equality_type(field.type)) {
    varn_docview_condition equal = Comparison(field, "=", text);
    return varn_docview_condition{"(" + equal.sql + ")", equal.values};
  }
  if (field.type == 23) return DateBoxCondition(field, text, context);
  return varn_docview_condition{context.dialect->ILike(TextOf(field), "?"), {DbDialect::LikeContains(text)}};
}

}  // namespace

varn_docview_condition varn_docview_def_filter_where(const varn_docview_definition& definition,
                                                     const varn_docview_filter_context& context) {
  // Parts are gathered first because a joiner is written only when another part follows. A skipped
  // filter takes its own joiner with it: A with OR, an unknown column with AND, then B gives "(A)
  // OR (B) ".
  std::vector<std::pair<varn_docview_condition, std::string>> parts;
  for (const def_filter& filter : definition.def_filters) {
    const view_field* field = definition.Find(filter.dbname);
    if (!field) continue;
    if (auto condition = DefaultCondition(*field, filter, context)) parts.push_back({*condition, filter.andor});
  }
  varn_docview_condition where;
  for (size_t i = 0; i < parts.size(); ++i) {
    Append(where, {"(" + parts[i].first.sql + ") ", parts[i].first.values});
    // Anything but exactly "OR" joins with AND. No brackets group the parts, so SQL's precedence
    // applies: "(A) OR (B) AND (C)" means A, or both B and C.
    if (i + 1 < parts.size()) where.sql += (parts[i].second == "OR" ? "OR" : "AND") + std::string(" ");
  }
  return where;
}

varn_docview_condition varn_docview_search_where(const varn_docview_definition& definition,
                                                 const std::vector<std::pair<std::string, std::string>>& boxes,
                                                 const varn_docview_filter_context& context) {
  varn_docview_condition where;
  for (const auto& [dbname, text] : boxes) {
    const view_field* field = definition.Find(dbname);
    if (!field || text.empty()) continue;
    auto condition = BoxCondition(*field, text, context);
    if (!condition) continue;
    // Tests the text built so far and not the box's index, so skipped boxes at the start leave no
    // leading AND.
    if (!where.sql.empty()) where.sql += " AND ";
    Append(where, *condition);
  }
  return where;
}
