#pragma once
// A workbook that cannot be read: not a workbook, damaged, truncated, over a limit, or missing
// a part. Its text is the reader's message for the book's errorMessage().

#include <stdexcept>

class WorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
