// The plug-in library of the test output components (see TestOutputPlugins.h).

#include "TestOutputPlugins.h"
#include "TestMFilesServer.h"

#include <core/output/OutputPlugins.h>
#include <platform/CObjectRoot.h>
#include <platform/CPluginModule.h>
#include <platform/PluginExports.h>

#include <common/GuidString.h>

#include <map>
#include <sstream>

namespace {

// A 16x16 uncompressed TGA-free icon: a one-colour PNG is not needed, a BMP of the colour is.
std::string Icon(unsigned char r, unsigned char g, unsigned char b) {
  // The pixels follow a 14-byte file header and a 40-byte info header, hence 54. A BMP row must
  // fill a multiple of 4 bytes; 16 pixels of 3 bytes make 48, so no padding is needed here, though
  // another width could need it. The size comes to 54 + 48 * 16 = 822.
  const int w = 16, h = 16, row = w * 3, size = 54 + row * h;
  std::string bmp(size, '\0');
  // Writes a number lowest byte first, as BMP headers require: 822 is 0x336 and becomes the bytes
  // 36 03 00 00. Header fields not set below stay zero.
  auto put = [&](int at, int value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, w, 4);
  put(22, h, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int p = 0; p < w * h; ++p) {
    bmp[54 + p * 3] = static_cast<char>(b);
    bmp[55 + p * 3] = static_cast<char>(g);
    bmp[56 + p * 3] = static_cast<char>(r);
  }
  return bmp;
}

// Parameters kept as "name=value" lines.
class Parameters {
 public:
  // Merges the text into what is already there: a later line replaces an earlier value of the same
  // name, and names the text leaves out keep theirs, such as the defaults set in a constructor.
  // Only the first "=" splits, so "sourcefilters=docstatus=any" gives the value "docstatus=any".
  // Lines without "=" are skipped.
  void Load(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (auto eq = line.find('='); eq != std::string::npos) values_[line.substr(0, eq)] = line.substr(eq + 1);
  }
  std::string Text() const {
    std::string text;
    for (const auto& [name, value] : values_) text += name + "=" + value + "\n";
    return text;
  }
  std::string Get(const std::string& name) const {
    auto found = values_.find(name);
    return found == values_.end() ? "" : found->second;
  }
  void Set(const std::string& name, const std::string& value) { values_[name] = value; }

 private:
  std::map<std::string, std::string> values_;
};

// Given to TestConverter as a reference template argument, so an object used there needs static
// storage, as the namespace-level constants below have.
struct ConverterKind {
  const char* inputs;
  const char* outputs;
  unsigned char r, g, b;
};

template <class Interface>
class TestComponentBase : public platform::CObjectRoot, public Interface {
 public:
  TestComponentBase(platform::CPluginModule& module, platform::IUnknown* outer, const char* iid)
      : CObjectRoot(module, outer), iid_(iid) {}
  long LoadConfiguration(const std::string& text) override {
    parameters_.Load(text);
    return 0;
  }
  std::string GetConfiguration() override { return parameters_.Text(); }
  std::string InstanceName() override { return parameters_.Get("instance"); }
  std::string GetParameter(const std::string& name) override { return parameters_.Get(name); }
  bool SetParameter(const std::string& name, const std::string& value) override {
    parameters_.Set(name, value);
    return true;
  }

 protected:
  // The result is a void pointer, so the object must be converted to the interface first: it also
  // has CObjectRoot as a base, and the address of its Interface part can differ from that of the
  // whole. An id other than these two gives null.
  void* FindInterface(std::string_view iid) override {
    auto* self = static_cast<Interface*>(this);
    if (SameId(iid, platform::IID_IUnknown)) return static_cast<platform::IUnknown*>(self);
    if (SameId(iid, iid_)) return self;
    return nullptr;
  }
  Parameters parameters_;
  const char* iid_;
};

template <const ConverterKind& kind>
class TestConverter : public TestComponentBase<IVarnConverter> {
 public:
  TestConverter(platform::CPluginModule& module, platform::IUnknown* outer)
      : TestComponentBase(module, outer, IID_IVarnConverter) {
    parameters_.Set("qmv_module", "test_converter");
  }
  // The leading :: reaches the free function above; a plain Icon would find this method, which
  // takes no arguments.
  std::string Icon() override { return ::Icon(kind.r, kind.g, kind.b); }
  std::string SourceName() override { return parameters_.Get("source"); }
  std::string InputFormats() override { return kind.inputs; }
  std::string OutputFormats() override { return kind.outputs; }
  bool Convert(C_Varnex_Batch&, const std::vector<ExportDocument>& input, std::vector<ExportDocument>& output,
               ExportReport&) override {
    output = input;
    for (ExportDocument& document : output) document.format = kind.outputs;
    return true;
  }
};

class TestOutFolder : public TestComponentBase<IVarnOutputModule> {
 public:
  TestOutFolder(platform::CPluginModule& module, platform::IUnknown* outer)
      : TestComponentBase(module, outer, IID_IVarnOutputModule) {
    parameters_.Set("qmv_module", "test_out_folder");
    parameters_.Set("sourcefilters", "docstatus=any");
  }
  std::string Icon() override { return ::Icon(40, 160, 60); }
  std::string GetInformation(const std::string& name) override { return parameters_.Get(name); }
  // Keeps the count of the latest export only, replacing the one before; a test can read it back
  // as the parameter "delivered".
  bool Export(C_Varnex_Batch&, const std::vector<ExportDocument>& documents, ExportReport&) override {
    parameters_.Set("delivered", std::to_string(documents.size()));
    return true;
  }
};

constexpr ConverterKind kPdf{"ScannedImageFormat", "PDF,TIFF", 200, 40, 40};
constexpr ConverterKind kText{"TIFF,PDF", "TXT", 40, 40, 200};
constexpr ConverterKind kSpaced{"XML, PDF", "XML", 200, 200, 40};
constexpr ConverterKind kJpg{"PDF", "JPG", 120, 120, 120};

// The indexes follow the order of Components(), so reordering that list would pair class ids with
// the wrong creator. Its sixth entry repeats the class id of c[4] and so has no line of its own
// here.
std::vector<platform::PluginClass> Classes() {
  using namespace test_output_plugins;
  const auto& c = Components();
  return {{c[0].clsid, "Test PDF converter", "Both", &platform::CreateObject<TestConverter<kPdf>>, c[0].progid},
          {c[1].clsid, "Test text converter", "Both", &platform::CreateObject<TestConverter<kText>>, c[1].progid},
          {c[2].clsid, "Test spaced converter", "Both", &platform::CreateObject<TestConverter<kSpaced>>, c[2].progid},
          {c[3].clsid, "Test jpg converter", "Both", &platform::CreateObject<TestConverter<kJpg>>, c[3].progid},
          {c[4].clsid, "Test folder output", "Both", &platform::CreateObject<TestOutFolder>, c[4].progid},
          test_output_plugins::MFilesServerClass()};
}

// Built on the first call, which also builds the component list it reads, so neither depends on
// the order in which static objects of different source files are initialised.
platform::CPluginModule& TheModule() {
  static platform::CPluginModule module(
      Classes(), {"6A1C0F10-5B1E-4C2A-9E01-0000000000F0",
                  "VarnTestOutputLib",
                  "1.0",
                  0x409,
                  {{IID_IVarnOutputModule, "IVarnOutputModule"}, {IID_IVarnConverter, "IVarnConverter"}}});
  return module;
}

}  // namespace

VARN_PLUGIN_DEFINE_EXPORTS(TheModule)
