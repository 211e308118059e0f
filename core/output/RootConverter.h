#pragma once
// The converter at the root of every output chain, "ScannedImageFormat": the batch's own
// pages. It gives the format "ScannedImageFormat", which a converter that reads the pages
// names among its input formats. It converts nothing: the export takes the batch's documents
// as they are.

#include "OutputComponents.h"

class RootConverter : public IVarn_converter {
 public:
  static constexpr const char* kName = "ScannedImageFormat";

  long LoadConfiguration(const std::string&) override { return 0; }
  std::string GetConfiguration() override { return {}; }
  std::string InstanceName() override { return kName; }
  std::string GetParameter(const std::string& name) override;
  bool SetParameter(const std::string&, const std::string&) override { return false; }
  std::string Icon() override;
  std::string SourceName() override { return {}; }
  std::string InputFormats() override { return {}; }
  std::string OutputFormats() override { return kName; }
  bool Convert(C_Varnex_Batch& batch, const std::vector<ExportDocument>& input, std::vector<ExportDocument>& output,
               ExportReport& report) override;
};
