/*
 * Reads std::any cell values as numbers, text or moments, and orders them for sorting.
 * compareItemValues() tries the readings in turn: empty, number, moment, then text through
 * asString().
 */
#include "ItemValue.h"

#include "WDate.h"
#include "WDateTime.h"

#include <cstdint>
#include <optional>
#include <sstream>

namespace webui {

namespace {

std::optional<std::string> asText(const std::any& value) {
  if (const std::string* s = std::any_cast<std::string>(&value)) return *s;
  // A null pointer counts as empty text, since building a std::string from null is undefined.
  if (const char* const* c = std::any_cast<const char*>(&value)) return std::string(*c ? *c : "");
  return std::nullopt;
}

// Dates and date-times as seconds since 1970, so that they sort by time.
std::optional<long long> asMoment(const std::any& value) {
  if (const WDate* date = std::any_cast<WDate>(&value))
    return date->isValid() ? std::optional<long long>(WDateTime(*date).toTime_t()) : std::nullopt;
  if (const WDateTime* moment = std::any_cast<WDateTime>(&value))
    return moment->isValid() ? std::optional<long long>(moment->toTime_t()) : std::nullopt;
  return std::nullopt;
}

template <class T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

std::optional<double> asNumber(const std::any& value) {
  // any_cast matches the exact type and never converts, so each numeric type needs its own test.
  if (const int* i = std::any_cast<int>(&value)) return *i;
  if (const long* l = std::any_cast<long>(&value)) return static_cast<double>(*l);
  if (const long long* ll = std::any_cast<long long>(&value)) return static_cast<double>(*ll);
  if (const unsigned* u = std::any_cast<unsigned>(&value)) return *u;
  if (const std::uint64_t* u = std::any_cast<std::uint64_t>(&value)) return static_cast<double>(*u);
  if (const double* d = std::any_cast<double>(&value)) return *d;
  if (const float* f = std::any_cast<float>(&value)) return *f;
  if (const bool* b = std::any_cast<bool>(&value)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

std::string asString(const std::any& value) {
  if (auto text = asText(value)) return *text;
  // Must precede asNumber(), which would turn true into "1".
  if (const bool* b = std::any_cast<bool>(&value)) return *b ? "true" : "false";
  if (const WDate* date = std::any_cast<WDate>(&value)) return date->toString();
  if (const WDateTime* moment = std::any_cast<WDateTime>(&value)) return moment->toString();
  if (auto number = asNumber(value)) {
    std::ostringstream out;
    // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    out.precision(15);
    out << *number;
    return out.str();
  }
  return {};
}

int compareItemValues(const std::any& a, const std::any& b) {
  // Empty values sort first: an empty a against 5 compares false with true and gives -1; two
  // empties are equal.
  if (!a.has_value() || !b.has_value()) return threeWay(a.has_value(), b.has_value());
  std::optional<double> na = asNumber(a);
  std::optional<double> nb = asNumber(b);
  if (na && nb) return threeWay(*na, *nb);
  // A number sorts before anything that is not one, so 10 comes before the text "9", which is not
  // parsed.
  if (na || nb) return na ? -1 : 1;
  std::optional<long long> ma = asMoment(a);
  std::optional<long long> mb = asMoment(b);
  if (ma && mb) return threeWay(*ma, *mb);
  // Also reached by a moment against a text and by invalid dates, which have no moment. Texts
  // compare by character, so "10" precedes "9".
  return threeWay(asString(a), asString(b));
}

}  // namespace webui
