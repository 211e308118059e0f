#pragma once
// The reference-counted object behind C_Varnex_Batch::GetCOMInterface. The batch holds one
// reference and detaches itself when it goes, so a plug-in that still holds the object reads
// 0 for the batch instead of a dangling address.

#include <atomic>

#include "IVarnBatchObject.h"

class C_Varnex_Batch;

class VarnBatchObject final : public IVarnBatchObject {
 public:
  explicit VarnBatchObject(C_Varnex_Batch* batch) : batch_(batch) {}

  HRESULT QueryInterface(std::string_view iid, void** object) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  HRESULT GetBatch(std::intptr_t& batch) override;

  // The batch is gone: GetBatch gives 0 from now on.
  void Detach() { batch_.store(nullptr); }

  // The batch a plug-in was handed, or null (no object, another object, or a batch that is gone).
  static C_Varnex_Batch* BatchOf(platform::IUnknown* object);

 private:
  ~VarnBatchObject() = default;

  std::atomic<C_Varnex_Batch*> batch_;
  std::atomic<uint32_t> references_{1};
};
