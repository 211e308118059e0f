/*
 * Stands between the canvas and one XgridTableModule, with two ways in: interface calls that hand
 * over state, and action records that the viewer bridge delivers to Message. Before work that
 * touches the document, BatchAlive asks the batch object whether its batch still exists, because
 * module_ is given plain pointers into it. The panel holds a counted reference on the bridge and
 * on the batch object, and Close gives both back after unlinking.
 */
#include "CZuriGridPanel.h"

#include <core/batch/VarnBatchObject.h>

#include <common/GuidString.h>

CZuriGridPanel::CZuriGridPanel(platform::CPluginModule& module, platform::IUnknown* outer, int table)
    : CObjectRoot(module, outer), module_(table) {}

// The bridge holds this object's address from Link, so the link has to go before the memory does.
// Close leaves both pointers null, so running it again after an explicit Close does no harm.
CZuriGridPanel::~CZuriGridPanel() { Close(); }

// IUnknown is reached through the panel interface, so every query for it gives the same pointer,
// as COM identity demands. No reference is counted here.
void* CZuriGridPanel::FindInterface(std::string_view iid) {
  auto* panel = static_cast<IZuriGridPanel*>(this);
  if (SameId(iid, platform::IID_IUnknown)) return static_cast<platform::IUnknown*>(panel);
  if (SameId(iid, IID_IZuriGridPanel)) return panel;
  if (SameId(iid, platform::IID_IDispatch)) return static_cast<platform::IDispatch*>(panel);
  return nullptr;
}

// Hands the bridge the two static callbacks and this object as integers; the bridge passes the
// object back as `reference` in Message. Without a viewer there is nothing to link to, and the
// setters can be called in any order.
void CZuriGridPanel::Link() {
  if (!viewer_) return;
  short result = 0;
  viewer_->LinkModule(module_.instance_guid(), reinterpret_cast<std::intptr_t>(&Paint),
                      reinterpret_cast<std::intptr_t>(&Message), 0, 0, reinterpret_cast<std::intptr_t>(this), result);
}

void CZuriGridPanel::Unlink() {
  if (!viewer_) return;
  short result = 0;
  viewer_->UnlinkModule(module_.instance_guid(), result);
}

// With no batch object there is nothing to check, so the answer is true. Otherwise the batch is
// looked up again on each call, and the document is cleared along with a vanished batch because it
// belongs to it.
bool CZuriGridPanel::BatchAlive() {
  if (!batch_object_) return true;
  C_Varnex_Batch* batch = VarnBatchObject::BatchOf(batch_object_);
  module_.SetBatch(batch);
  if (!batch) module_.SetDocument(nullptr);
  return batch != nullptr;
}

CZuriGridPanel::HRESULT CZuriGridPanel::OpenConfig(std::string_view job_config_folder, short& result) {
  module_.SetJobFolder(std::string(job_config_folder));
  result = 1;
  return platform::S_OK;
}

// The definition is written as each change is made: nothing waits for this call.
CZuriGridPanel::HRESULT CZuriGridPanel::SaveConfig(std::string_view, short& result) {
  result = 1;
  return platform::S_OK;
}

CZuriGridPanel::HRESULT CZuriGridPanel::InitState(std::int32_t, std::int32_t& result) {
  result = 0;
  return platform::S_OK;
}

// There is no client object in this system; the module needs none.
CZuriGridPanel::HRESULT CZuriGridPanel::SetClient(platform::IUnknown*) { return platform::S_OK; }

// A failed load shows only in `result`; the call itself still succeeds, unlike SaveData, which
// also returns E_FAIL.
CZuriGridPanel::HRESULT CZuriGridPanel::LoadData(std::string_view, short& result) {
  BatchAlive();
  result = module_.LoadData() ? 1 : 0;
  Link();
  return platform::S_OK;
}

CZuriGridPanel::HRESULT CZuriGridPanel::SaveData(std::string_view, short& result) {
  BatchAlive();
  result = module_.SaveData() ? 1 : 0;
  return result ? platform::S_OK : platform::E_FAIL;
}

CZuriGridPanel::HRESULT CZuriGridPanel::Close() {
  // Unlinking needs the bridge, so it comes before the release.
  Unlink();
  if (viewer_) viewer_->Release();
  viewer_ = nullptr;
  if (batch_object_) batch_object_->Release();
  batch_object_ = nullptr;
  module_.SetBatch(nullptr);
  module_.SetDocument(nullptr);
  return platform::S_OK;
}

CZuriGridPanel::HRESULT CZuriGridPanel::SetBatch(platform::IUnknown* batch) {
  // The new object is referenced before the old one is released, so passing the same object again
  // cannot destroy it in between.
  if (batch) batch->AddRef();
  if (batch_object_) batch_object_->Release();
  batch_object_ = batch;
  BatchAlive();
  Link();
  return platform::S_OK;
}

CZuriGridPanel::HRESULT CZuriGridPanel::SetDocument(std::intptr_t document) {
  module_.SetDocument(BatchAlive() ? reinterpret_cast<varn_item*>(document) : nullptr);
  Link();
  return platform::S_OK;
}

CZuriGridPanel::HRESULT CZuriGridPanel::SetPageInfo(short page, short count) {
  module_.SetPageInfo(page, count);
  Link();
  return platform::S_OK;
}

CZuriGridPanel::HRESULT CZuriGridPanel::SetViewer(IQmvViewerBridge* viewer) {
  // Must run while viewer_ is still the old bridge, or that bridge would keep calling this object.
  Unlink();
  if (viewer) viewer->AddRef();
  if (viewer_) viewer_->Release();
  viewer_ = viewer;
  Link();
  return platform::S_OK;
}

CZuriGridPanel::HRESULT CZuriGridPanel::GetDefinitionFile(std::string_view job_config_folder, std::string& path) {
  path = module_.DefinitionFile(std::string(job_config_folder));
  return platform::S_OK;
}

CZuriGridPanel::HRESULT CZuriGridPanel::GetDataFile(std::intptr_t document, std::string& path) {
  path.clear();
  // A vanished batch means the document pointer can no longer be read. The path is already empty
  // by then, so the caller never keeps a stale one.
  if (!BatchAlive()) return platform::E_FAIL;
  path = module_.DataFile(reinterpret_cast<const varn_item*>(document));
  return platform::S_OK;
}

CZuriGridPanel::HRESULT CZuriGridPanel::SetModuleName(std::string_view progid) {
  module_.SetModuleName(std::string(progid));
  return platform::S_OK;
}

unsigned int CZuriGridPanel::Message(void* action, void*, void* reference) {
  if (!action || !reference) return 0;
  return static_cast<CZuriGridPanel*>(reference)->OnAction(*static_cast<varn_linkmodule_action*>(action));
}

// The canvas draws the tables from the drawing records; the paint callback only marks a module
// that draws.
unsigned int CZuriGridPanel::Paint(void*, void*, void*, double, void*, void*, void*) { return 0; }

unsigned int CZuriGridPanel::OnAction(varn_linkmodule_action& action) {
  BatchAlive();
  if (viewer_ && action.code == "xgrid_webdraw") {
    // The resolution is fetched at every draw, before the handler runs, so that the drawing works
    // with the viewer's present value.
    double dpi = 0;
    viewer_->get_xResolution(dpi);
    module_.SetResolution(dpi);
  }
  return module_.Handle(action);
}
