/*
 * Splits a module's settings between two holders: parameters_ keeps the named texts, and password_
 * keeps the password in clear and sealed form. After a SetParameter of the password, the list's
 * own entry is out of date until StoredParameters copies the current seal back. Code that needs
 * the password therefore goes through GetParameter, and code that needs the text goes through
 * StoredParameters.
 */
#include "ParameterListModule.h"

#include <cctype>

namespace {

ComponentParameters::Defaults WithCommonParameters(const char* kind, const ComponentParameters::Defaults& own) {
  ComponentParameters::Defaults all = {
      {"qmv_module", kind}, {"name", ""}, {"source", ""}, {"sourcefilters", "docstatus=any"}};
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

}  // namespace

ParameterListModule::ParameterListModule(varn_client& client, const char* kind,
                                         const ComponentParameters::Defaults& own)
    : parameters_(WithCommonParameters(kind, own)), password_(client) {}

long ParameterListModule::LoadConfiguration(const std::string& configuration) {
  parameters_.Load(configuration);
  // Must follow the Load of the list, which supplies the sealed text; nothing is opened yet, so a
  // bad seal shows only on the first read.
  password_.Load(parameters_.Get(kPassword));
  return 0;
}

const ComponentParameters& ParameterListModule::StoredParameters() {
  parameters_.Set(kPassword, password_.Sealed());
  return parameters_;
}

std::string ParameterListModule::GetConfiguration() { return StoredParameters().Text(); }

std::string ParameterListModule::GetParameter(const std::string& name) {
  return name == kPassword ? password_.Get() : parameters_.Get(name);
}

bool ParameterListModule::SetParameter(const std::string& name, const std::string& value) {
  if (name == kPassword)
    password_.Set(value);
  else
    parameters_.Set(name, value);
  return true;
}

std::string ParameterListModule::GetInformation(const std::string& name) {
  return name == "source_Name" ? parameters_.Get("source") : "";
}

long ParameterListModule::LenientNumber(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long value = 0;
  // Digits are taken until the value reaches 1000000000, so a longer number is cut, not rejected:
  // "12345678901" gives 1234567890. Text after the digits is ignored: " -21x" gives -21.
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 1000000000L; ++at)
    value = value * 10 + (text[at] - '0');
  return negative ? -value : value;
}
