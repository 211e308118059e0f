#pragma once
// The private resources of one session by key, read by HTTP threads. A request holds a
// use of its resource while it runs; unregistering waits for the uses still running, so
// a resource is never destroyed under a request (Wt's use count).

#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace webui {

class WResource;

class ResourceRegistry {
 public:
  // A running request's hold on its resource; released when it goes.
  class Use {
   public:
    Use() = default;
    Use(ResourceRegistry* registry, std::string key, WResource* resource)
        : registry_(registry), key_(std::move(key)), resource_(resource) {}
    Use(Use&& other) noexcept
        : registry_(std::exchange(other.registry_, nullptr)), key_(std::move(other.key_)), resource_(other.resource_) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();
    WResource* get() const { return registry_ ? resource_ : nullptr; }

   private:
    ResourceRegistry* registry_ = nullptr;
    std::string key_;
    WResource* resource_ = nullptr;
  };

  void add(const std::string& key, WResource* resource);
  // Removes the key and waits until no request uses the resource any more.
  void remove(const std::string& key);
  Use use(const std::string& key);

 private:
  struct Entry {
    WResource* resource;
    int uses = 0;
  };
  void release(const std::string& key, WResource* resource);

  std::mutex mutex_;
  std::condition_variable released_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<WResource*, int> leaving_;  // removed, uses still running
};

}  // namespace webui
