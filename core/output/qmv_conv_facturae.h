#pragma once
// The e-invoice converter (kind "qmv_conv_facturae"): reads the batch's own documents
// ("ScannedImageFormat") and is meant to give e-invoices ("Facturae"). Its parameters are
// "qmv_module", "name", "source" and "sourcefilters". Making the e-invoices is not available
// yet: an export through it writes a report line that says so and fails, so nothing is
// reported as converted that was not.

#include "ComponentParameters.h"
#include "OutputComponents.h"

class qmv_conv_facturae : public IVarn_converter {
 public:
  static constexpr const char* kKind = "qmv_conv_facturae";

  qmv_conv_facturae();

  long LoadConfiguration(const std::string& configuration) override;
  std::string GetConfiguration() override { return parameters_.Text(); }
  std::string InstanceName() override { return parameters_.Get("name"); }
  std::string GetParameter(const std::string& name) override { return parameters_.Get(name); }
  bool SetParameter(const std::string& name, const std::string& value) override;
  std::string Icon() override;
  std::string SourceName() override { return parameters_.Get("source"); }
  std::string InputFormats() override { return "ScannedImageFormat"; }
  std::string OutputFormats() override { return "Facturae"; }
  bool Convert(C_Varnex_Batch& batch, const std::vector<ExportDocument>& input, std::vector<ExportDocument>& output,
               ExportReport& report) override;

 private:
  ComponentParameters parameters_;
};
