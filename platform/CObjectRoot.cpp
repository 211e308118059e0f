/*
 * Sends an object's IUnknown calls to the outer object when there is one, else to its own inner
 * unknown. Construction locks the module and destruction unlocks it. The reference count starts at
 * 0, so a creator must take a reference before its first release.
 */
#include "CObjectRoot.h"

#include <common/GuidString.h>
#include "CPluginModule.h"

namespace platform {

CObjectRoot::CObjectRoot(CPluginModule& module, IUnknown* outer) : module_(module), outer_(outer), inner_(*this) {
  module_.Lock();
}

CObjectRoot::~CObjectRoot() { module_.Unlock(); }

HRESULT CObjectRoot::ControllingQueryInterface(std::string_view iid, void** object) {
  return outer_ ? outer_->QueryInterface(iid, object) : inner_.QueryInterface(iid, object);
}

uint32_t CObjectRoot::ControllingAddRef() { return outer_ ? outer_->AddRef() : inner_.AddRef(); }

uint32_t CObjectRoot::ControllingRelease() { return outer_ ? outer_->Release() : inner_.Release(); }

HRESULT CObjectRoot::CInnerUnknown::QueryInterface(std::string_view iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Aggregated, the inner object's own identity is its non-delegating unknown.
  if (root_.outer_ && SameId(iid, IID_IUnknown)) {
    // Counts on the inner object even when aggregated, because this pointer is what owns it.
    AddRef();
    *object = static_cast<IUnknown*>(this);
    return S_OK;
  }
  void* found = root_.FindInterface(iid);
  if (!found) return E_NOINTERFACE;
  root_.ControllingAddRef();
  *object = found;
  return S_OK;
}

uint32_t CObjectRoot::CInnerUnknown::AddRef() { return ++root_.references_; }

uint32_t CObjectRoot::CInnerUnknown::Release() {
  // Kept in a local, because the delete destroys this unknown together with the count.
  uint32_t left = --root_.references_;
  // Reference-counted lifetime: the object was handed over from its creating unique_ptr.
  if (left == 0) delete &root_;
  return left;
}

}  // namespace platform
