#pragma once
// The interface of the outside panel component "Cvarn_xdbPanel.1", a plug-in library created
// by its programmatic identifier: it reads its settings for a job and hands the
// database-link form a map from link name to the link's settings.

#include "CdbLookupConfig.h"

#include <platform/IUnknown.h>

#include <map>
#include <string>
#include <string_view>

inline constexpr char kXdbPanelProgId[] = "Cvarn_xdbPanel.1";
inline constexpr char IID_IXdbPanel[] = "4727E939-184A-4991-BDA8-A4402DC5B579";
inline constexpr char CLSID_XdbPanel[] = "0E6B3F54-7A2C-4C8E-9D41-58A3C7E2B901";
inline constexpr char LIBID_Varn_xdbpanelLib[] = "0E6B3F54-7A2C-4C8E-9D41-58A3C7E2B902";
// The component's library, beside the programs.
inline constexpr char kXdbPanelLibrary[] = "libVarn_xdbpanel.so";
// The file of the job's configuration folder that the shipped component reads (docs/core.md).
inline constexpr char kXdbPanelConfigFile[] = "xdbpanel.xml";

using CdbLookupConfigMap = std::map<std::string, CdbLookupConfig>;

class IXdbPanel : public platform::IUnknown {
 public:
  using HRESULT = platform::HRESULT;

  // Tells the component under which programmatic identifier it runs.
  virtual HRESULT InitModule(std::string_view progid) = 0;
  // Reads the component's settings for the job whose configuration folder is given; `loaded`
  // nonzero when a settings file was read.
  virtual HRESULT LoadJobConfiguration(std::string_view folder, int& loaded) = 0;
  // The settings by link name, owned by the component (null for none); valid until the next
  // LoadJobConfiguration or CloseModule.
  virtual HRESULT GetLookupConfigMap(const CdbLookupConfigMap*& map) = 0;
  virtual HRESULT CloseModule() = 0;

 protected:
  ~IXdbPanel() = default;
};
