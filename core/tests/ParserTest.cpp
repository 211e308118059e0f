/*
 * Checks an arithmetic evaluator that takes an expression as text and returns its result as text,
 * or throws ParserError with a readable reason. One table pairs valid expressions with exact
 * results, the other pairs bad ones with a fragment of the message.
 */
#include <core/util/Parser.h>
#include <gtest/gtest.h>

#include <string>

// Comma and dot both separate decimals. Operators of equal rank go from left to right: "64/4/2" is
// 16/2 = 8, while grouping from the right would give 32. Since texts are compared, "0.1+0.2" must
// print as 0.3 and "-0*3" as 0 without a sign.
TEST(Parser, EvaluatesAmountExpressions) {
  struct Case {
    std::string expression;
    std::string result;
  } cases[] = {
      {"12", "12"},
      {"10+2,5", "12.5"},
      {"10.5 - 0.25", "10.25"},
      {"2+3*4", "14"},
      {"(2+3)*4", "20"},
      {"100/8", "12.5"},
      {"10-4-3", "3"},
      {"64/4/2", "8"},
      {"-5+2", "-3"},
      {"-(2+3)*-2", "10"},
      {"+7", "7"},
      {",5+.5+5.", "6"},
      {" ( 1 + 2 ) * ( 3 - 1 ) ", "6"},
      {"0.1+0.2", "0.3"},
      {"5-5", "0"},
      {"-0*3", "0"},
      {"10 - 2 - 3", "5"},
      {"8 / 2 * 3", "12"},
      {"1234567.89*100", "123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Parser::parse(c.expression), c.result);
  }
}

// Positions count from 1: in "5/0" the divisor is the third character.
TEST(Parser, RefusesBadInputWithItsReason) {
  struct Case {
    std::string expression;
    std::string reason;
  } cases[] = {
      {"", "the expression is empty"},
      {"   ", "the expression is empty"},
      {"5/0", "division by zero at position 3"},
      {"5/(2-2)", "division by zero at position 3"},
      {"1,5.3+1", "a number has two decimal separators"},
      {"1.234,50", "a number has two decimal separators"},
      {"2+", "a number is missing at the end"},
      {"2*/3", "unexpected \"/\" at position 3"},
      {"(2+3", "the parenthesis is not closed at position 1"},
      {"2+3)", "unexpected \")\" at position 4"},
      {"()", "unexpected \")\""},
      {"2 3", "unexpected \"3\" at position 3"},
      {"12 EUR", "unexpected \"E\""},
      {"12,5€+1", "unexpected \"€\" at position 5"},
      {"2^3", "unexpected \"^\""},
      {"1e5", "unexpected \"e\""},
      {"abs(1)", "unexpected \"a\""},
      {".", "a decimal separator without digits"},
      {"5+.", "a decimal separator without digits"},
      {std::string(400, '9') + "*10", "the result is out of range"},
      {"1" + std::string(300, '0') + "*1" + std::string(300, '0'), "the result is out of range"},
      {std::string(100000, '('), "nested too deeply"},
      {std::string(100000, '-') + "1", "nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression.substr(0, 40));
    try {
      Parser::parse(c.expression);
      // Reached when parse returns; without it a missing exception would pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const ParserError& e) {
      // Looking for a fragment lets a case leave out the position.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}
