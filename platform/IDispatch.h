#pragma once
// Late binding: members reached by name or dispatch id, with arguments and results as
// variants. Arguments come in call order (COM passes them reversed).

#include <span>
#include <string_view>

#include "CVariant.h"
#include "IUnknown.h"

namespace platform {

inline constexpr char IID_IDispatch[] = "00020400-0000-0000-C000-000000000046";

class IDispatch : public IUnknown {
 public:
  // Names match without regard to case; an unknown one gives DISP_E_UNKNOWNNAME.
  virtual HRESULT GetIDsOfNames(std::string_view name, DISPID& dispid) = 0;
  // flags: DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT; the [out, retval]
  // value of the member comes back in result.
  virtual HRESULT Invoke(DISPID dispid, uint16_t flags, std::span<const CVariant> args, CVariant& result) = 0;

 protected:
  ~IDispatch() = default;
};

}  // namespace platform
