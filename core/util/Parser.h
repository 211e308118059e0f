#pragma once
// Arithmetic of an amount field's text: numbers with "." or "," as the decimal separator,
// + - * /, unary signs and parentheses; anything else is refused.

#include <stdexcept>
#include <string>

// Why an expression could not be evaluated; what() names the fault and its position.
class ParserError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Parser {
 public:
  // The value to 15 significant digits with "." as the separator ("12.5", "0.3" for
  // "0.1+0.2"); throws ParserError for malformed text, division by zero or overflow.
  static std::string parse(const std::string& expression);
  // The same, as a number.
  static double evaluate(const std::string& expression);
};
