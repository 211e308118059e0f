#pragma once
// A database failure that aborts the current operation: the connection could not be opened,
// a statement failed, or the schema does not fit. Caught where a core call reports 0.

#include <stdexcept>
#include <string>

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
