/*
 * Serves a block of bytes over HTTP. The setters and the request handler share the type and the
 * block pointer under one mutex, but the bytes themselves are written out with no lock held.
 */
#include "WMemoryResource.h"

namespace webui {

WMemoryResource::WMemoryResource(const std::string& mimeType)
    : mimeType_(mimeType), data_(std::make_shared<const std::vector<unsigned char>>()) {}

WMemoryResource::WMemoryResource(const std::string& mimeType, const std::vector<unsigned char>& data)
    : mimeType_(mimeType), data_(std::make_shared<const std::vector<unsigned char>>(data)) {}

// Called here rather than left to the base destructor, which runs only after the mutex and the
// data are gone.
WMemoryResource::~WMemoryResource() { beingDeleted(); }

void WMemoryResource::setMimeType(const std::string& mimeType) {
  std::lock_guard lock(mutex_);
  mimeType_ = mimeType;
}

std::string WMemoryResource::mimeType() const {
  std::lock_guard lock(mutex_);
  return mimeType_;
}

void WMemoryResource::setData(const std::vector<unsigned char>& data) {
  // The bytes are copied before locking, so requests wait only for the pointer swap.
  auto block = std::make_shared<const std::vector<unsigned char>>(data);
  {
    std::lock_guard lock(mutex_);
    data_ = std::move(block);
  }
  // Comes after the swap, so that a URL with the new version already finds the new data.
  setChanged();
}

void WMemoryResource::setData(const unsigned char* data, int count) {
  setData(std::vector<unsigned char>(data, data + std::max(0, count)));
}

std::vector<unsigned char> WMemoryResource::data() const { return *block(); }

WMemoryResource::Block WMemoryResource::block() const {
  std::lock_guard lock(mutex_);
  return data_;
}

void WMemoryResource::handleRequest(const Http::Request&, Http::Response& response) {
  // This pointer keeps the block alive until the write ends, even if setData swaps in another
  // meanwhile.
  Block data = block();
  response.setMimeType(mimeType());
  // A cache life of 365 days (31536000 seconds) works because setData gives the URL a new version.
  response.addHeader("Cache-Control", "private, max-age=31536000");
  response.out().write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
}

}  // namespace webui
