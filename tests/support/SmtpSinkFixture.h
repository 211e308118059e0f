#pragma once
// What the "smtp" fixture of the test run tells its tests: a value it wrote into its state
// folder (VARN_TEST_SMTP_DIR), such as "port"; empty without the fixture.

#include <cstdlib>
#include <fstream>
#include <string>

inline std::string SmtpSinkValue(const std::string& name) {
  const char* folder = std::getenv("VARN_TEST_SMTP_DIR");
  if (!folder) return {};
  std::ifstream in(std::string(folder) + "/" + name);
  std::string value;
  std::getline(in, value);
  return value;
}
