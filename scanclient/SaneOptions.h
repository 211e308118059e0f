#pragma once
// The options of an open SANE device by name, read and set as texts: numbers in decimal
// (fixed-point ones with a fraction), switches as "1" or "0", words as they are.

#include <sane/sane.h>

#include <optional>
#include <string>
#include <vector>

class SaneOptions {
 public:
  explicit SaneOptions(SANE_Handle handle) : handle_(handle) {}

  std::optional<std::string> Get(const std::string& name) const;
  // The status of the device's answer; SANE_STATUS_UNSUPPORTED for an option it lacks or
  // cannot set, SANE_STATUS_INVAL for a text that is not a value of the option's type.
  SANE_Status Set(const std::string& name, const std::string& value);
  // The values a word or number list allows; a range gives its bounds and step as
  // {min, max, step}; empty for free values.
  std::vector<std::string> Choices(const std::string& name) const;
  bool IsRange(const std::string& name) const;
  bool Has(const std::string& name) const { return Find(name) > 0; }

 private:
  SANE_Int Find(const std::string& name) const;

  SANE_Handle handle_;
};
