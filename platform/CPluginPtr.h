#pragma once
// Holds one reference to a plug-in interface and, with it, the library the object came from:
// the reference is released before the library may be unloaded.

#include <memory>
#include <string_view>
#include <utility>

#include "CPluginLibrary.h"
#include "IUnknown.h"

namespace platform {

template <class T>
class CPluginPtr {
 public:
  CPluginPtr() = default;
  // Takes over a reference the caller owns; library may be null for objects of this program.
  static CPluginPtr Adopt(T* object, std::shared_ptr<CPluginLibrary> library) {
    CPluginPtr ptr;
    ptr.object_ = object;
    ptr.library_ = std::move(library);
    return ptr;
  }

  CPluginPtr(const CPluginPtr& other) : object_(other.object_), library_(other.library_) {
    if (object_) object_->AddRef();
  }
  CPluginPtr(CPluginPtr&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)), library_(std::move(other.library_)) {}
  CPluginPtr& operator=(CPluginPtr other) noexcept {
    std::swap(object_, other.object_);
    std::swap(library_, other.library_);
    return *this;
  }
  ~CPluginPtr() { Reset(); }

  void Reset() {
    if (T* object = std::exchange(object_, nullptr)) object->Release();
    library_.reset();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  const std::shared_ptr<CPluginLibrary>& Library() const { return library_; }

  // Another interface of the same object (U must be the interface named by iid).
  template <class U>
  CPluginPtr<U> Query(std::string_view iid, HRESULT* result = nullptr) const {
    void* raw = nullptr;
    HRESULT hr = object_ ? object_->QueryInterface(iid, &raw) : E_POINTER;
    if (result) *result = hr;
    if (Failed(hr)) return {};
    return CPluginPtr<U>::Adopt(static_cast<U*>(raw), library_);
  }

 private:
  T* object_ = nullptr;
  std::shared_ptr<CPluginLibrary> library_;
};

}  // namespace platform
