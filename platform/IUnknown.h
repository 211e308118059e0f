#pragma once
// Base of every plug-in interface: reference counting and interface query by IID. Hosts and
// plug-ins are built from the same headers, so an interface is its C++ class.

#include <cstdint>
#include <string_view>

#include "PluginTypes.h"

namespace platform {

inline constexpr char IID_IUnknown[] = "00000000-0000-0000-C000-000000000046";

class IUnknown {
 public:
  // On success *object holds a new reference to the interface iid; else it is null.
  virtual HRESULT QueryInterface(std::string_view iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  // Objects go away through Release only.
  ~IUnknown() = default;
};

}  // namespace platform
