#pragma once
// Tests a text against a regular expression with the VBScript/JavaScript syntax and defaults:
// case-sensitive, first match only, "$" only at the very end, JavaScript escapes (\uhhhh).

#include <cstdint>
#include <memory>
#include <string>

// True when the expression matches somewhere in the text; an invalid expression gives false.
bool RegExpMatch(const std::string& expression, const std::string& text);

// The outcome of a test whose caller must tell a failed expression from a text that does not
// match (expressions typed into configurations).
struct RegExpTest {
  enum class Result { Match, NoMatch, Invalid, TooComplex };
  Result result = Result::NoMatch;
  // Why the expression failed: PCRE2's message, with the offset for a compile error.
  std::string error;
  // The text of the first match (on Match).
  std::string match;
};

// PCRE2's match limit for expressions from configurations: enough for any sensible pattern
// on a line of text, small enough that a backtracking pattern ends in milliseconds.
constexpr uint32_t kRegExpMatchLimit = 1'000'000;

// As RegExpMatch, but the match runs under `match_limit` (PCRE2's match and depth limits) and
// an invalid expression or an exceeded limit is reported, not taken for "no match".
RegExpTest RegExpMatchChecked(const std::string& expression, const std::string& text,
                              uint32_t match_limit = kRegExpMatchLimit);

// One expression compiled once and tested against many texts (same syntax and defaults as
// RegExpMatch, under kRegExpMatchLimit). An invalid expression matches nothing.
class RegExpMatcher {
 public:
  explicit RegExpMatcher(const std::string& expression);
  ~RegExpMatcher();
  RegExpMatcher(const RegExpMatcher&) = delete;
  RegExpMatcher& operator=(const RegExpMatcher&) = delete;

  bool valid() const { return code_ != nullptr; }
  // Why the expression does not compile; empty when it does.
  const std::string& error() const { return error_; }
  bool Matches(const std::string& text) const;

 private:
  struct Code;
  std::unique_ptr<Code> code_;
  std::string error_;
};
