/*
 * Compiles an expression with PCRE2 and searches a text for its first match. Run does both in one
 * go for the two free functions, while RegExpMatcher keeps the compiled code and calls Match for
 * each text. RegExpMatch leaves PCRE2's default limits in place; the other two run under an
 * explicit one. Smart pointers with PCRE2's own free functions release the objects on every return
 * path.
 */
#include "RegExpMatch.h"

// Must stand before the include: pcre2.h uses it to map the unsuffixed names to the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace {

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

// Invalid UTF-8 in the text (file names need not be UTF-8) never matches a character but
// does not fail the whole test.
constexpr uint32_t kCompileOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX;

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  // PCRE2 answers with a negative value when it does not know the code or the message does not
  // fit; the bare number is given then.
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

using CodePtr = std::unique_ptr<pcre2_code, CodeFree>;

// The compiled expression, or null with the reason in `error`.
CodePtr Compile(const std::string& expression, std::string& error) {
  int code_error = 0;
  PCRE2_SIZE offset = 0;
  // The length is passed along, so a NUL inside the expression does not end it.
  CodePtr code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), kCompileOptions,
                             &code_error, &offset, nullptr));
  if (!code) error = ErrorText(code_error) + " at offset " + std::to_string(offset);
  return code;
}

RegExpTest Match(const pcre2_code* compiled, const std::string& text, uint32_t match_limit);

// Runs the expression; `match_limit` 0 leaves PCRE2's own default limits.
RegExpTest Run(const std::string& expression, const std::string& text, uint32_t match_limit) {
  std::string error;
  CodePtr code = Compile(expression, error);
  if (!code) return {RegExpTest::Result::Invalid, error, ""};
  return Match(code.get(), text, match_limit);
}

RegExpTest Match(const pcre2_code* compiled, const std::string& text, uint32_t match_limit) {
  using Result = RegExpTest::Result;
  // Sized from the pattern, so there is room for all its groups and pcre2_match does not return 0
  // for lack of space.
  std::unique_ptr<pcre2_match_data, MatchDataFree> match(pcre2_match_data_create_from_pattern(compiled, nullptr));
  std::unique_ptr<pcre2_match_context, MatchContextFree> context;
  if (match_limit > 0) {
    context.reset(pcre2_match_context_create(nullptr));
    if (!context) return {Result::Invalid, "out of memory", ""};
    // A pattern that backtracks past either limit ends with an error code, which becomes
    // TooComplex below.
    pcre2_set_match_limit(context.get(), match_limit);
    pcre2_set_depth_limit(context.get(), match_limit);
  }
  if (!match) return {Result::Invalid, "out of memory", ""};
  int rc =
      pcre2_match(compiled, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match.get(), context.get());
  if (rc >= 0) {
    // The first pair holds the byte offsets of the whole match: "b+" in "abbc" gives 1 and 3, so
    // substr(1, 2) is "bb".
    const PCRE2_SIZE* span = pcre2_get_ovector_pointer(match.get());
    return {Result::Match, "", text.substr(span[0], span[1] - span[0])};
  }
  if (rc == PCRE2_ERROR_NOMATCH) return {Result::NoMatch, "", ""};
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT)
    return {Result::TooComplex, ErrorText(rc), ""};
  return {Result::NoMatch, "", ""};
}

}  // namespace

bool RegExpMatch(const std::string& expression, const std::string& text) {
  return Run(expression, text, 0).result == RegExpTest::Result::Match;
}

// Run would take 0 as PCRE2's defaults, so 0 is replaced here and a checked test keeps an explicit
// bound.
RegExpTest RegExpMatchChecked(const std::string& expression, const std::string& text, uint32_t match_limit) {
  return Run(expression, text, match_limit == 0 ? kRegExpMatchLimit : match_limit);
}

// Defined here so that the header needs no PCRE2 types.
struct RegExpMatcher::Code {
  CodePtr code;
};

RegExpMatcher::RegExpMatcher(const std::string& expression) {
  CodePtr code = Compile(expression, error_);
  if (code) code_ = std::make_unique<Code>(Code{std::move(code)});
}

// Defaulted here, where Code is complete, since unique_ptr cannot delete an incomplete type.
RegExpMatcher::~RegExpMatcher() = default;

// A null code_ ends the test at once, so an invalid expression never reaches Match.
bool RegExpMatcher::Matches(const std::string& text) const {
  return code_ && Match(code_->code.get(), text, kRegExpMatchLimit).result == RegExpTest::Result::Match;
}
