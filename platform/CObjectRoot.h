#pragma once
// Reference count, module lock and aggregation of one plug-in object. The object lives while
// its controlling unknown is referenced: its own, or the outer object's when it is aggregated.
// Objects are single-threaded: used only on the thread that created them.

#include <cstdint>
#include <string_view>

#include "IUnknown.h"

namespace platform {

class CPluginModule;

class CObjectRoot {
 public:
  CObjectRoot(const CObjectRoot&) = delete;
  CObjectRoot& operator=(const CObjectRoot&) = delete;

  // The non-delegating unknown, which owns the object; an aggregating outer object holds it.
  IUnknown* InnerUnknown() { return &inner_; }

 protected:
  CObjectRoot(CPluginModule& module, IUnknown* outer);
  virtual ~CObjectRoot();

  // The class's interface map: the interface for iid (a pointer of exactly that interface's
  // type, as void*) without a new reference, or null. IID_IUnknown answers the identity.
  virtual void* FindInterface(std::string_view iid) = 0;

  // The IUnknown members of every interface of the object delegate here.
  HRESULT ControllingQueryInterface(std::string_view iid, void** object);
  uint32_t ControllingAddRef();
  uint32_t ControllingRelease();

 private:
  class CInnerUnknown final : public IUnknown {
   public:
    explicit CInnerUnknown(CObjectRoot& root) : root_(root) {}
    HRESULT QueryInterface(std::string_view iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

   private:
    CObjectRoot& root_;
  };

  CPluginModule& module_;
  IUnknown* outer_;  // not referenced: an aggregated object must not keep its outer alive
  CInnerUnknown inner_;
  uint32_t references_ = 0;
};

}  // namespace platform
