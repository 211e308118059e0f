/*
 * Passes each creation request, with the module, to the ObjectCreator given at construction, so
 * one factory type can serve different plug-in classes.
 */
#include "CClassFactory.h"

#include "CPluginModule.h"

namespace platform {

CClassFactory::CClassFactory(CPluginModule& module, IUnknown* outer, ObjectCreator create)
    : CObjectRoot(module, outer), module_(module), create_(create) {}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, std::string_view iid, void** object) {
  return create_(module_, outer, iid, object);
}

HRESULT CClassFactory::LockServer(bool lock) {
  // Calls must be paired: each true takes a lock on the module that only a later false gives back.
  if (lock)
    module_.Lock();
  else
    module_.Unlock();
  return S_OK;
}

void* CClassFactory::FindInterface(std::string_view iid) {
  auto* factory = static_cast<IClassFactory*>(this);
  if (SameId(iid, IID_IUnknown)) return static_cast<IUnknown*>(factory);
  if (SameId(iid, IID_IClassFactory)) return factory;
  return nullptr;
}

}  // namespace platform
