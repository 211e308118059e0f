#pragma once
// A request as a resource sees it, as Wt's Http::Request.

#include "../web/HttpMessage.h"
#include "../web/UrlEncoding.h"

#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <string>

namespace webui::Http {

class Request {
 public:
  explicit Request(const HttpRequest& request, std::string clientAddress)
      : request_(request),
        clientAddress_(std::move(clientAddress)),
        parameters_(parseUrlEncoded(request.query).value_or(ParameterList())) {}

  const std::string& method() const { return request_.method; }
  const std::string& path() const { return request_.path; }
  const std::string& queryString() const { return request_.query; }
  std::string headerValue(const std::string& lowerCaseName) const { return request_.headerValue(lowerCaseName); }
  const std::string* getParameter(const std::string& name) const {
    for (const auto& [key, value] : parameters_)
      if (key == name) return &value;
    return nullptr;
  }
  const std::string& body() const { return request_.body; }
  // The body as a stream: the spooled file of a resource that takes its body as a file
  // (WResource::setSpooledBodyLimit), else the body in memory.
  // The spool file's path; empty for a body in memory.
  std::string spooledBodyPath() const { return request_.bodyFile ? request_.bodyFile->path : std::string(); }
  std::istream& in() const {
    if (!in_) {
      if (request_.bodyFile)
        in_ = std::make_unique<std::ifstream>(request_.bodyFile->path, std::ios::binary);
      else
        in_ = std::make_unique<std::istringstream>(request_.body);
    }
    return *in_;
  }
  const std::string& clientAddress() const { return clientAddress_; }
  std::string urlScheme() const { return request_.secure ? "https" : "http"; }

 private:
  const HttpRequest& request_;
  std::string clientAddress_;
  ParameterList parameters_;
  mutable std::unique_ptr<std::istream> in_;
};

}  // namespace webui::Http
