#pragma once
// A row condition of a column record ("Ignore row if", "Stop read if"), tested on the column's
// cell of each row below the header:
//   "null value"                   the cell is empty
//   "following null values|n"      the cell is empty and so were the n-1 cells above it
//   "regexp found|<expression>"    the expression matches the cell's text
//   "regexp not found|<expression>"  it does not
// Expressions have the VBScript syntax and run under PCRE2's match limit.

#include "XlsMessage.h"

#include <string>

class XlsRowCondition {
 public:
  enum class Kind { None, NullValue, FollowingNulls, RegexpFound, RegexpNotFound, Unknown };

  // An empty text is no condition; a text of no known form is Unknown.
  static XlsRowCondition Parse(const std::string& text);

  struct Outcome {
    bool holds = false;
    // An Unknown form, an invalid expression or one over the match limit: the condition does
    // not hold, and the row's cells carry this message. Empty when the test ran.
    XlsMessage error;
  };
  // `empty_run` counts the empty cells in a row of this column, this one included.
  Outcome Test(const std::string& text, int empty_run) const;

  Kind kind() const { return kind_; }

 private:
  Kind kind_ = Kind::None;
  int count_ = 1;
  std::string expression_;
  std::string text_;
};
