#pragma once
// One of the image viewer's dispinterfaces on the bridge. Their members are described by the
// viewer's own type library, which is not part of this system, so every late-bound call
// through them is refused as a call without its type library would be.

#include <platform/IDispatch.h>

// Which tells the two interfaces apart, so the bridge can derive from both.
template <int Which>
class CImageViewerDispatch : public platform::IDispatch {
 public:
  platform::HRESULT GetIDsOfNames(std::string_view, platform::DISPID& dispid) override {
    dispid = platform::DISPID_UNKNOWN;
    return platform::TYPE_E_LIBNOTREGISTERED;
  }
  platform::HRESULT Invoke(platform::DISPID, uint16_t, std::span<const platform::CVariant>,
                           platform::CVariant&) override {
    return platform::TYPE_E_LIBNOTREGISTERED;
  }

 protected:
  ~CImageViewerDispatch() = default;
};
