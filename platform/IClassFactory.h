#pragma once
// Creates the objects of one plug-in class; LockServer keeps the library loaded.

#include <string_view>

#include "IUnknown.h"

namespace platform {

inline constexpr char IID_IClassFactory[] = "00000001-0000-0000-C000-000000000046";

class IClassFactory : public IUnknown {
 public:
  // With an outer object (aggregation) iid must be IID_IUnknown.
  virtual HRESULT CreateInstance(IUnknown* outer, std::string_view iid, void** object) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

}  // namespace platform
