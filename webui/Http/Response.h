#pragma once
// The answer a resource writes, as Wt's Http::Response: status, MIME type, headers and
// the body through out().

#include "../web/HttpMessage.h"

#include <ostream>
#include <sstream>

namespace webui::Http {

class Response {
 public:
  void setStatus(int status) { status_ = status; }
  int status() const { return status_; }
  void setMimeType(const std::string& type) { mimeType_ = type; }
  void addHeader(const std::string& name, const std::string& value) { headers_.emplace_back(name, value); }
  std::ostream& out() { return body_; }
  // The body from a source read piece by piece on the I/O thread, instead of out().
  void setBodySource(HttpResponse::BodySource source) { source_ = std::move(source); }

  HttpResponse toHttpResponse() const {
    HttpResponse response;
    response.status = status_;
    // An empty type means the resource sets none, so the answer carries no Content-Type.
    if (!mimeType_.empty()) response.set("Content-Type", mimeType_);
    for (const auto& header : headers_) response.headers.push_back(header);
    response.body = body_.str();
    response.bodySource = source_;
    return response;
  }

 private:
  int status_ = 200;
  std::string mimeType_ = "text/html; charset=utf-8";
  HeaderList headers_;
  std::ostringstream body_;
  HttpResponse::BodySource source_;
};

}  // namespace webui::Http
