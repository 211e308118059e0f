#pragma once
// An output module kept as a list of named text parameters (ComponentParameters) with a sealed
// password among them: the configuration text, the parameters by name, the instance name and
// the source, as the shipped modules share them. A module adds its own parameters, its icon
// and its delivery.
//
// The parameters every module has come first in the text: "qmv_module" (its kind), "name",
// "source", "sourcefilters" ("docstatus=any"); then the module's own, in its order. The
// "password" parameter is kept in the configuration text sealed with the installation's key
// (SealedPassword) and opened only in memory; nothing here writes it to the trace or the report.

#include "ComponentParameters.h"
#include "OutputComponents.h"
#include "SealedPassword.h"

class varn_client;

class ParameterListModule : public IVarn_outmod {
 public:
  static constexpr const char* kPassword = "password";

  long LoadConfiguration(const std::string& configuration) override;
  // Throws when the password cannot be sealed (the key file can be neither read nor made).
  std::string GetConfiguration() override;
  std::string InstanceName() override { return parameters_.Get("name"); }
  // "password" gives the opened password; throws when the stored one cannot be opened.
  std::string GetParameter(const std::string& name) override;
  bool SetParameter(const std::string& name, const std::string& value) override;
  std::string GetInformation(const std::string& name) override;

  // The leading decimal number of a text (blanks and a sign first), 0 without digits: how the
  // modules read their number parameters.
  static long LenientNumber(const std::string& text);

 protected:
  // `own`: the module's parameters with their defaults, after the common ones; "password" among
  // them where the text keeps it.
  ParameterListModule(varn_client& client, const char* kind, const ComponentParameters::Defaults& own);

  // The parameters as the configuration text holds them, the password sealed. Throws when the
  // password cannot be sealed.
  const ComponentParameters& StoredParameters();

  ComponentParameters& parameters() { return parameters_; }

 private:
  ComponentParameters parameters_;
  SealedPassword password_;
};
