#pragma once
// A resource that streams a file, as Wt's WFileResource: read in 64 KiB pieces as the
// connection takes them, with ETag and Last-Modified, and 304 for a copy still current.

#include "WResource.h"

namespace webui {

class WFileResource : public WResource {
 public:
  static constexpr std::size_t kChunkSize = 64 * 1024;

  explicit WFileResource(const std::string& fileName = {});
  WFileResource(const std::string& mimeType, const std::string& fileName);
  ~WFileResource() override;

  void setFileName(const std::string& fileName);
  std::string fileName() const;
  void setMimeType(const std::string& mimeType);
  std::string mimeType() const;

  void handleRequest(const Http::Request& request, Http::Response& response) override;

 private:
  mutable std::mutex mutex_;
  std::string mimeType_;
  std::string fileName_;
};

}  // namespace webui
