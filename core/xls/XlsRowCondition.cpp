/*
 * Turns a condition's text into a kind and its argument once, then tests that parsed form against
 * one cell at a time. Parse reports no error itself: a text it can't read becomes Unknown, and
 * Test returns the message for it. The two null kinds look only at the caller's run of empty
 * cells, the two regexp kinds only at the cell's text.
 */
#include "XlsRowCondition.h"

#include <common/RegExpMatch.h>
#include <common/TextUtils.h>

#include <charconv>

namespace {

bool ReadCount(const std::string& text, int& count) {
  std::string digits = TrimBlanks(text);
  // The whole trimmed argument must be a number of at least 1: " 3 " gives 3, while "3x" and "0"
  // fail, though they may still change count.
  auto result = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  return result.ec == std::errc() && result.ptr == digits.data() + digits.size() && count >= 1;
}

}  // namespace

XlsRowCondition XlsRowCondition::Parse(const std::string& text) {
  XlsRowCondition condition;
  condition.text_ = text;
  if (TrimBlanks(text).empty()) return condition;
  // Only the first bar splits, and an expression keeps its blanks: "regexp found|a|b" searches for
  // "a|b".
  std::size_t bar = text.find('|');
  std::string form = ToLowerAscii(TrimBlanks(text.substr(0, bar)));
  std::string argument = bar == std::string::npos ? "" : text.substr(bar + 1);
  condition.kind_ = Kind::Unknown;
  if (form == "null value" && bar == std::string::npos) {
    condition.kind_ = Kind::NullValue;
  } else if (form == "following null values" && ReadCount(argument, condition.count_)) {
    condition.kind_ = Kind::FollowingNulls;
  } else if ((form == "regexp found" || form == "regexp not found") && bar != std::string::npos) {
    condition.kind_ = form == "regexp found" ? Kind::RegexpFound : Kind::RegexpNotFound;
    condition.expression_ = argument;
  }
  return condition;
}

XlsRowCondition::Outcome XlsRowCondition::Test(const std::string& text, int empty_run) const {
  switch (kind_) {
    case Kind::None:
      return {};
    case Kind::NullValue:
      return {empty_run >= 1, {}};
    case Kind::FollowingNulls:
      return {empty_run >= count_, {}};
    case Kind::Unknown:
      return {false, {"Condición desconocida: %s", text_}};
    case Kind::RegexpFound:
    case Kind::RegexpNotFound:
      break;
  }
  RegExpTest test = RegExpMatchChecked(expression_, text);
  switch (test.result) {
    case RegExpTest::Result::Match:
      return {kind_ == Kind::RegexpFound, {}};
    case RegExpTest::Result::NoMatch:
      return {kind_ == Kind::RegexpNotFound, {}};
    // An expression that can't run makes neither kind hold, "regexp not found" included.
    case RegExpTest::Result::Invalid:
      return {false, {"Expresión regular no válida: %s", expression_ + " (" + test.error + ")"}};
    case RegExpTest::Result::TooComplex:
      return {false, {"Expresión regular demasiado costosa: %s", expression_}};
  }
  return {};
}
