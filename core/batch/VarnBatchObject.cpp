/*
 * Gives plug-ins a batch's address through a reference-counted interface. BatchOf goes the other
 * way, from an unknown object through QueryInterface and GetBatch to the plain pointer.
 */
#include "VarnBatchObject.h"

#include <common/GuidString.h>

platform::HRESULT VarnBatchObject::QueryInterface(std::string_view iid, void** object) {
  if (!object) return platform::E_POINTER;
  *object = nullptr;
  if (!SameId(iid, IID_IVarnBatchObject) && !SameId(iid, platform::IID_IUnknown)) return platform::E_NOINTERFACE;
  *object = static_cast<IVarnBatchObject*>(this);
  AddRef();
  return platform::S_OK;
}

uint32_t VarnBatchObject::AddRef() { return ++references_; }

uint32_t VarnBatchObject::Release() {
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

platform::HRESULT VarnBatchObject::GetBatch(std::intptr_t& batch) {
  batch = reinterpret_cast<std::intptr_t>(batch_.load());
  return platform::S_OK;
}

C_Varnex_Batch* VarnBatchObject::BatchOf(platform::IUnknown* object) {
  if (!object) return nullptr;
  void* found = nullptr;
  if (platform::Failed(object->QueryInterface(IID_IVarnBatchObject, &found)) || !found) return nullptr;
  auto* batch_object = static_cast<IVarnBatchObject*>(found);
  std::intptr_t address = 0;
  batch_object->GetBatch(address);
  // QueryInterface added a reference for found, so it is given back once the address is copied
  // out; the address is 0 when the batch has detached.
  batch_object->Release();
  return reinterpret_cast<C_Varnex_Batch*>(address);
}
