#pragma once
// The creatable form of a plug-in class T (a CObjectRoot with its interfaces): supplies the
// IUnknown members of all of T's interfaces, and CreateObject makes one for a factory.

#include <memory>
#include <string_view>
#include <utility>

#include <common/GuidString.h>
#include "CObjectRoot.h"

namespace platform {

template <class T>
class CPluginObject final : public T {
 public:
  using T::T;

  HRESULT QueryInterface(std::string_view iid, void** object) override {
    return this->ControllingQueryInterface(iid, object);
  }
  uint32_t AddRef() override { return this->ControllingAddRef(); }
  uint32_t Release() override { return this->ControllingRelease(); }
};

// Creates a T (constructed from the module, the outer object and extra) and answers its
// interface iid; aggregated (outer set), only IID_IUnknown is answered.
template <class T, class... Extra>
HRESULT CreateObject(CPluginModule& module, IUnknown* outer, std::string_view iid, void** object, Extra&&... extra) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer && !SameId(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  auto created = std::make_unique<CPluginObject<T>>(module, outer, std::forward<Extra>(extra)...);
  IUnknown* inner = created.release()->InnerUnknown();
  // Holding one reference across the query lets a failed query destroy the object.
  inner->AddRef();
  HRESULT hr = inner->QueryInterface(iid, object);
  inner->Release();
  return hr;
}

using ObjectCreator = HRESULT (*)(CPluginModule& module, IUnknown* outer, std::string_view iid, void** object);

}  // namespace platform
