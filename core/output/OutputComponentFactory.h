#pragma once
// Makes output modules and converters: first the kinds this program registered
// (OutputComponentRegistry, by kind and then by programmatic identifier; the core's own
// components of ShippedComponents are always there), then a plug-in
// class registered for the programmatic identifier in the machine's settings file (never the
// user's: what the server runs is the installation's choice).

#include "OutputComponents.h"

#include <memory>
#include <string>

class varn_client;

class OutputComponentFactory {
 public:
  // Null with the reason in `error` when neither the kind nor the identifier is installed.
  static std::shared_ptr<IVarn_outmod> CreateModule(varn_client& client, const std::string& kind,
                                                    const std::string& progid, std::string& error);
  static std::shared_ptr<IVarn_converter> CreateConverter(varn_client& client, const std::string& kind,
                                                          const std::string& progid, std::string& error);
};
