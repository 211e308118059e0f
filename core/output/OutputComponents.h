#pragma once
// The contract of output modules (which deliver a batch's documents somewhere) and
// converters (which turn documents of some formats into others). A job's output chain names
// one instance of each by its instance name; each instance is fed by one converter, its
// source, and the chain starts at the converter "ScannedImageFormat", the batch's own pages.
// Every instance has the parameter "qmv_module", its kind, by which OutputComponentRegistry
// creates it. The configuration text is the component's own: the core only stores it, hands
// it back and reads or sets named parameters.

#include <memory>
#include <string>
#include <vector>

class C_Varnex_Batch;
class ExportReport;
class varn_item;

// One document as it travels through the chain: the batch's document and its files in the
// format a converter gave it ("ScannedImageFormat": the page images).
struct ExportDocument {
  varn_item* document = nullptr;
  std::string format;
  std::vector<std::string> files;
};

// The operations both kinds of component share.
class IVarn_component {
 public:
  virtual ~IVarn_component() = default;
  // Afterwards the object's parameters are those of the text; the result is not looked at.
  virtual long LoadConfiguration(const std::string& configuration) = 0;
  // The configuration text holding the current parameters.
  virtual std::string GetConfiguration() = 0;
  virtual std::string InstanceName() = 0;
  virtual std::string GetParameter(const std::string& name) = 0;
  virtual bool SetParameter(const std::string& name, const std::string& value) = 0;
  // The component's icon as image bytes (PNG, JPEG or BMP); empty when it has none.
  virtual std::string Icon() { return {}; }
};

class IVarn_outmod : public IVarn_component {
 public:
  // Information by name: "source_Name" gives the instance name of the converter feeding it.
  virtual std::string GetInformation(const std::string& name) = 0;
  // Delivers the documents (already chosen by the module's "sourcefilters"); false when the
  // delivery failed, with the reason in the report.
  virtual bool Export(C_Varnex_Batch& batch, const std::vector<ExportDocument>& documents, ExportReport& report) = 0;
};

class IVarn_converter : public IVarn_component {
 public:
  // The instance name of the converter feeding this one.
  virtual std::string SourceName() = 0;
  // Format names separated by ",".
  virtual std::string InputFormats() = 0;
  virtual std::string OutputFormats() = 0;
  // Converts the documents; false when it failed, with the reason in the report.
  virtual bool Convert(C_Varnex_Batch& batch, const std::vector<ExportDocument>& input,
                       std::vector<ExportDocument>& output, ExportReport& report) = 0;
};
