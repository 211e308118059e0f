/*
 * Keeps one panel component for the form: Create loads and initialises it, EntryOf and ConfigOf
 * read a link's settings from its map, and the destructor closes it. Failed calls in between
 * become OutsideDbError, which the form already catches.
 */
#include "qmv_xdbpanel_host.h"

#include <common/CSettingsFile.h>
#include <core/db/OutsideDb.h>
#include <core/log/CNFLogAv.h>
#include <platform/CPluginLoader.h>
#include <platform/PluginRegistryKeys.h>

namespace {

constexpr const char* kProgram = "varn_qmv.exe";

// Only negative codes are failures, so a positive success code such as S_FALSE (1) passes.
void Check(platform::HRESULT code, const char* call) {
  if (code < 0) throw OutsideDbError(kXdbPanelProgId, std::string(call) + " failed");
}

}  // namespace

// Logs and does not throw, since an exception leaving a destructor would end the program.
qmv_xdbpanel_host::~qmv_xdbpanel_host() {
  if (!panel_) return;
  if (panel_->CloseModule() < 0) {
    CNFLogAv log(kProgram, "qmv_xdblinksform::~qmv_xdblinksform");
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, "CloseModule failed");
  }
}

bool qmv_xdbpanel_host::Create(const std::string& job_config_dir) {
  if (panel_) return true;
  auto made = platform::CPluginLoader().CreateByProgId<IXdbPanel>(kXdbPanelProgId, IID_IXdbPanel, "", kXdbPanelLibrary);
  if (!made) return false;
  panel_ = std::move(made.object);
  Check(panel_->InitModule(kXdbPanelProgId), "InitModule");
  int loaded = 0;
  Check(panel_->LoadJobConfiguration(job_config_dir, loaded), "LoadJobConfiguration");
  return true;
}

// The pointer leads into the component's own map, so it must not be kept beyond the component's
// life; ConfigOf returns a copy instead.
const CdbLookupConfig* qmv_xdbpanel_host::EntryOf(const std::string& link) const {
  if (!panel_) return nullptr;
  const CdbLookupConfigMap* map = nullptr;
  Check(panel_->GetLookupConfigMap(map), "GetLookupConfigMap");
  if (!map) return nullptr;
  auto found = map->find(link);
  return found == map->end() ? nullptr : &found->second;
}

CdbLookupConfig qmv_xdbpanel_host::ConfigOf(const std::string& link) const {
  const CdbLookupConfig* entry = EntryOf(link);
  return entry ? *entry : CdbLookupConfig();
}

bool qmv_xdbpanel_host::Register(const std::string& settings_file, const std::string& library_path) {
  // Two entries are needed because resolution takes two steps: identifier to class id in braces,
  // then class id to library path.
  return CSettingsFile(settings_file).Update([&](CSettingsFile& file) {
    file.SetValue(platform::ProgIdClassKey(kXdbPanelProgId), "", {REG_SZ, std::string("{") + CLSID_XdbPanel + "}"});
    file.SetValue(platform::InprocServerKey(CLSID_XdbPanel), "", {REG_SZ, library_path});
  });
}
