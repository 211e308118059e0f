/*
 * Counts the requests using each resource, so that remove() can block until the last use ends. The
 * count sits in the key's entry while registered and moves to leaving_, keyed by resource, once
 * the key is erased.
 */
#include "ResourceRegistry.h"

namespace webui {

ResourceRegistry::Use::~Use() {
  if (registry_) registry_->release(key_, resource_);
}

void ResourceRegistry::add(const std::string& key, WResource* resource) {
  std::lock_guard lock(mutex_);
  entries_[key] = Entry{resource};
}

void ResourceRegistry::remove(const std::string& key) {
  std::unique_lock lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  WResource* resource = it->second.resource;
  int uses = it->second.uses;
  entries_.erase(it);
  if (uses == 0) return;
  // With two requests running, 2 is stored here; the wait gives up the mutex so that their
  // release() calls can bring it to 0 and wake it.
  leaving_[resource] = uses;
  released_.wait(lock, [&] { return leaving_.count(resource) == 0; });
}

ResourceRegistry::Use ResourceRegistry::use(const std::string& key) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return Use();
  ++it->second.uses;
  return Use(this, key, it->second.resource);
}

void ResourceRegistry::release(const std::string& key, WResource* resource) {
  std::lock_guard lock(mutex_);
  auto leaving = leaving_.find(resource);
  if (leaving != leaving_.end()) {
    if (--leaving->second == 0) {
      leaving_.erase(leaving);
      released_.notify_all();
    }
    return;
  }
  auto it = entries_.find(key);
  if (it != entries_.end() && it->second.resource == resource && it->second.uses > 0) --it->second.uses;
}

}  // namespace webui
