#pragma once
// The class factory of one plug-in class: creates its objects and holds server locks. While
// a factory is referenced it keeps its library's module locked. Each DllGetClassObject makes
// a new factory, so its reference count, like its objects', stays on one thread.

#include "CObjectRoot.h"
#include "CPluginObject.h"
#include "IClassFactory.h"

namespace platform {

class CClassFactory : public CObjectRoot, public IClassFactory {
 public:
  CClassFactory(CPluginModule& module, IUnknown* outer, ObjectCreator create);

  HRESULT CreateInstance(IUnknown* outer, std::string_view iid, void** object) override;
  HRESULT LockServer(bool lock) override;

 protected:
  void* FindInterface(std::string_view iid) override;

 private:
  CPluginModule& module_;
  ObjectCreator create_;
};

}  // namespace platform
