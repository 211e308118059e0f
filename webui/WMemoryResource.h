#pragma once
// A resource that serves bytes held in memory, as Wt's WMemoryResource. The data is an
// immutable block swapped whole by setData(), so requests on HTTP threads read it safely.

#include "WResource.h"

#include <vector>

namespace webui {

class WMemoryResource : public WResource {
 public:
  explicit WMemoryResource(const std::string& mimeType = "application/octet-stream");
  WMemoryResource(const std::string& mimeType, const std::vector<unsigned char>& data);
  ~WMemoryResource() override;

  void setMimeType(const std::string& mimeType);
  std::string mimeType() const;
  // New data and a new version of the URL.
  void setData(const std::vector<unsigned char>& data);
  void setData(const unsigned char* data, int count);
  std::vector<unsigned char> data() const;

  void handleRequest(const Http::Request& request, Http::Response& response) override;

 private:
  using Block = std::shared_ptr<const std::vector<unsigned char>>;
  Block block() const;

  mutable std::mutex mutex_;
  std::string mimeType_;
  Block data_;
};

}  // namespace webui
