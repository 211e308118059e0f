#pragma once
// IDispatch of one interface answered from its dispatch table. A base of the implementing
// class per interface, so that each dual interface keeps its own GetIDsOfNames and Invoke.

#include "CDispatchTable.h"

namespace platform {

template <class Interface, const CDispatchTable<Interface>& (*Table)()>
class CDispatchImpl : public Interface {
 public:
  HRESULT GetIDsOfNames(std::string_view name, DISPID& dispid) override { return Table().GetIDsOfNames(name, dispid); }
  HRESULT Invoke(DISPID dispid, uint16_t flags, std::span<const CVariant> args, CVariant& result) override {
    return Table().Invoke(*this, dispid, flags, args, result);
  }

 protected:
  ~CDispatchImpl() = default;
};

}  // namespace platform
