/*
 * Evaluates an arithmetic text in one pass, without building a tree. ReadSum calls ReadProduct and
 * that calls ReadFactor, so the call order gives the precedence, and a parenthesis leads back to
 * ReadSum. They share one position, which rests on a non-blank character or the end between
 * tokens, because reading a token also skips the blanks after it. A fault throws ParserError, so
 * no partial value is returned.
 */
#include "Parser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Recursive descent over one expression text; nesting is bounded so no input can exhaust
// the stack.
class ExpressionReader {
 public:
  explicit ExpressionReader(const std::string& text) : text_(text) {}

  double ReadAll() {
    SkipBlanks();
    if (pos_ == text_.size()) Fail("the expression is empty");
    double value = ReadSum();
    // Refuses what is left over, such as the 2 in "1 2" or a stray ")".
    if (pos_ != text_.size()) Fail(Unexpected());
    return value;
  }

 private:
  static constexpr int kMaxDepth = 200;

  double ReadSum() {
    double value = ReadProduct();
    // Applying each operand as it is read groups from the left: 10-4-3 is 6-3, not 10-1.
    for (char op = AcceptOneOf("+-"); op != 0; op = AcceptOneOf("+-")) {
      double right = ReadProduct();
      value = Checked(op == '+' ? value + right : value - right);
    }
    return value;
  }

  double ReadProduct() {
    double value = ReadFactor();
    for (char op = AcceptOneOf("*/"); op != 0; op = AcceptOneOf("*/")) {
      // Kept because reading the divisor moves the position; "5/0" is reported at position 3.
      size_t at = pos_;
      double right = ReadFactor();
      if (op == '/' && right == 0) Fail("division by zero", at);
      value = Checked(op == '*' ? value * right : value / right);
    }
    return value;
  }

  double ReadFactor() {
    // Signs and parentheses both come back through here, so both count: "-(-1)" goes four deep. A
    // throw leaves the count raised, which does not matter as the reader is then dropped.
    if (++depth_ > kMaxDepth) Fail("the expression is nested too deeply");
    double value = ReadSignedFactor();
    --depth_;
    return value;
  }

  double ReadSignedFactor() {
    // The sign binds to the next factor and may repeat: "2*-3" gives -6 and "--2" gives 2.
    if (Accept('-')) return -ReadFactor();
    if (Accept('+')) return ReadFactor();
    if (Accept('(')) {
      size_t open = pos_ - 1;
      double value = ReadSum();
      if (!Accept(')')) Fail(pos_ == text_.size() ? "the parenthesis is not closed" : Unexpected(), open);
      return value;
    }
    return ReadNumber();
  }

  // Digits with at most one "." or ",": "12", "12,5", ".5", "5.".
  double ReadNumber() {
    size_t start = pos_;
    std::string digits;
    bool separator = false;
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        digits += c;
      } else if (c == '.' || c == ',') {
        // Point and comma count as the same mark, so "1.234,5" is refused, not read with a
        // thousands mark.
        if (separator) Fail("a number has two decimal separators");
        separator = true;
        digits += '.';
      } else {
        break;
      }
      ++pos_;
    }
    if (digits.empty()) Fail(pos_ == text_.size() ? "a number is missing at the end" : Unexpected());
    // Caught here because from_chars reports this as an invalid argument, which the range test
    // below would let through as 0.
    if (digits == ".") Fail("a decimal separator without digits", start);
    SkipBlanks();
    double value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);  // not the locale's
    if (result.ec == std::errc::result_out_of_range) Fail("the result is out of range", start);
    return value;
  }

  bool Accept(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    SkipBlanks();
    return true;
  }

  // The operator found at the position (and passed), or 0.
  char AcceptOneOf(const char* operators) {
    for (const char* op = operators; *op; ++op)
      if (Accept(*op)) return *op;
    return 0;
  }

  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }

  double Checked(double value) const {
    if (!std::isfinite(value)) Fail("the result is out of range");
    return value;
  }

  // Names the character at the position, all bytes of a UTF-8 sequence included.
  std::string Unexpected() const {
    // Callers make sure the position is inside the text and word the end of the text differently.
    size_t end = pos_ + 1;
    while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) ++end;
    return "unexpected \"" + text_.substr(pos_, end - pos_) + "\"";
  }

  [[noreturn]] void Fail(const std::string& what) const { Fail(what, pos_); }
  [[noreturn]] void Fail(const std::string& what, size_t at) const {
    throw ParserError("Cannot evaluate \"" + text_ + "\": " + what + " at position " + std::to_string(at + 1));
  }

  // A reference, so the text must outlive the reader; evaluate does both within one expression.
  const std::string& text_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

double Parser::evaluate(const std::string& expression) {
  double value = ExpressionReader(expression).ReadAll();
  return value == 0 ? 0.0 : value;  // no "-0"
}

std::string Parser::parse(const std::string& expression) {
  double value = evaluate(expression);
  char buffer[64];
  // Fifteen digits hide the binary rounding that would show 0.1+0.2 as 0.30000000000000004. The
  // general format turns to an exponent for large values, such as "1e+15".
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}
