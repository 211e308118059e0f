#pragma once
// The shipped panel component "Cvarn_xdbPanel.1": reads the database links' settings of a
// job from the file "xdbpanel.xml" of its configuration folder (docs/core.md); a job without
// the file has no entries, so every link takes the defaults.

#include <platform/CObjectRoot.h>

#include "../IXdbPanel.h"

class CXdbPanel : public platform::CObjectRoot, public IXdbPanel {
 public:
  CXdbPanel(platform::CPluginModule& module, platform::IUnknown* outer);

  HRESULT InitModule(std::string_view progid) override;
  HRESULT LoadJobConfiguration(std::string_view folder, int& loaded) override;
  HRESULT GetLookupConfigMap(const CdbLookupConfigMap*& map) override;
  HRESULT CloseModule() override;

 protected:
  void* FindInterface(std::string_view iid) override;

 private:
  std::string progid_;
  CdbLookupConfigMap links_;
};
