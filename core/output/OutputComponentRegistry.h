#pragma once
// The kinds of output modules and converters this installation has, by their "qmv_module"
// name ("varn_out_ftp", "qmv_conv_facturae", …). Each output module library registers its
// kind once at start; a chain that names a kind nobody registered cannot be exported.

#include "OutputComponents.h"

#include <functional>
#include <memory>
#include <string>

class varn_client;

class OutputComponentRegistry {
 public:
  using ModuleFactory = std::function<std::unique_ptr<IVarn_outmod>(varn_client&)>;
  using ConverterFactory = std::function<std::unique_ptr<IVarn_converter>(varn_client&)>;

  static void RegisterModule(const std::string& kind, ModuleFactory factory);
  static void RegisterConverter(const std::string& kind, ConverterFactory factory);
  static void Unregister(const std::string& kind);
  // Null when the kind is not installed.
  static std::unique_ptr<IVarn_outmod> CreateModule(const std::string& kind, varn_client& client);
  static std::unique_ptr<IVarn_converter> CreateConverter(const std::string& kind, varn_client& client);
};
