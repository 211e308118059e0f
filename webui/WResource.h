#pragma once
// Something served at a URL, as Wt's WResource. handleRequest runs on an HTTP thread,
// never on a session's strand, so it must be thread-safe. Global resources are added to
// the server at a path.

#include "Http/Request.h"
#include "Http/Response.h"
#include "WObject.h"

namespace webui {

class WResource : public WObject {
public:
  virtual void handleRequest(const Http::Request& request, Http::Response& response) = 0;
  void suggestFileName(const std::string& name) { fileName_ = name; }
  const std::string& suggestedFileName() const { return fileName_; }

private:
  std::string fileName_;
};

}  // namespace webui
