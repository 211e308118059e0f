#pragma once
// The object by which a batch reaches plug-ins that run in this process
// (C_Varnex_Batch::GetCOMInterface): it answers IVarnBatchObject with the batch's address,
// or 0 once the batch is gone.

#include <platform/IUnknown.h>

#include <cstdint>

inline constexpr char IID_IVarnBatchObject[] = "D8465F02-BF3F-4529-825A-552A5D4596B8";

class IVarnBatchObject : public platform::IUnknown {
 public:
  using HRESULT = platform::HRESULT;

  // The C_Varnex_Batch at pointer width; 0 after the batch has been destroyed.
  virtual HRESULT GetBatch(std::intptr_t& batch) = 0;

 protected:
  ~IVarnBatchObject() = default;
};
