#pragma once
// The capture-table module object of table N: what the panel hands it through IZuriGridPanel
// goes to its XgridTableModule, and it links itself to the canvas through the viewer bridge
// so that the canvas, the panel and the workspace reach it with action records. It links
// itself again whenever the panel brings it up to date, since the bridge keeps the last link
// only and the panel registers the module it has just called.

#include <cstdint>
#include <string>

#include <platform/CDispatchImpl.h>
#include <platform/CObjectRoot.h>

#include "IZuriGridPanel.h"
#include "XgridTableModule.h"
#include "ZuriGridPanelDispatch.h"

class CZuriGridPanel : public platform::CObjectRoot,
                       public platform::CDispatchImpl<IZuriGridPanel, &ZuriGridPanelDispatchTable> {
 public:
  CZuriGridPanel(platform::CPluginModule& module, platform::IUnknown* outer, int table);
  ~CZuriGridPanel() override;

  HRESULT OpenConfig(std::string_view job_config_folder, short& result) override;
  HRESULT SaveConfig(std::string_view job_config_folder, short& result) override;
  HRESULT InitState(std::int32_t state, std::int32_t& result) override;
  HRESULT Reserved4() override { return platform::E_NOTIMPL; }
  HRESULT Reserved5() override { return platform::E_NOTIMPL; }
  HRESULT Reserved6() override { return platform::E_NOTIMPL; }
  HRESULT SetClient(platform::IUnknown* client) override;
  HRESULT LoadData(std::string_view text, short& result) override;
  HRESULT SaveData(std::string_view text, short& result) override;
  HRESULT Close() override;
  HRESULT Reserved11() override { return platform::E_NOTIMPL; }
  HRESULT SetBatch(platform::IUnknown* batch) override;
  HRESULT SetDocument(std::intptr_t document) override;
  HRESULT SetPageInfo(short page, short count) override;
  HRESULT SetViewer(IQmvViewerBridge* viewer) override;
  HRESULT GetDefinitionFile(std::string_view job_config_folder, std::string& path) override;
  HRESULT GetDataFile(std::intptr_t document, std::string& path) override;
  HRESULT Reserved18() override { return platform::E_NOTIMPL; }
  HRESULT Reserved19() override { return platform::E_NOTIMPL; }
  HRESULT SetModuleName(std::string_view progid) override;

  // The module's callbacks as the bridge carries them (tests call them the way the canvas does).
  static unsigned int Message(void* action, void* message, void* reference);
  static unsigned int Paint(void*, void*, void*, double, void*, void*, void*);

 protected:
  void* FindInterface(std::string_view iid) override;

 private:
  void Link();
  void Unlink();
  // The batch is still there (or none was given); a document of a batch that is gone is dropped.
  bool BatchAlive();
  unsigned int OnAction(varn_linkmodule_action& action);

  XgridTableModule module_;
  IQmvViewerBridge* viewer_ = nullptr;          // referenced
  platform::IUnknown* batch_object_ = nullptr;  // referenced
};

// The creatable class of table N.
template <int N>
class CZuriGridPanelOf : public CZuriGridPanel {
 public:
  CZuriGridPanelOf(platform::CPluginModule& module, platform::IUnknown* outer) : CZuriGridPanel(module, outer, N) {}
};
