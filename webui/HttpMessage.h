#pragma once
// Plain request and response values passed between the HTTP host and the server; they
// carry no trace of the HTTP library, so everything above the host stays independent of it.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webui {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;       // "GET", "POST", ...
  std::string target;       // as received: path and query
  std::string path;         // percent-decoded path without the query
  std::string query;        // raw query string without '?'
  HeaderList headers;       // names in lower case
  std::string body;
  std::string peerAddress;  // address of the TCP peer
  bool secure = false;      // arrived over TLS

  const std::string* header(std::string_view lowerCaseName) const {
    for (const auto& [name, value] : headers)
      if (name == lowerCaseName) return &value;
    return nullptr;
  }
  std::string headerValue(std::string_view lowerCaseName) const {
    const std::string* value = header(lowerCaseName);
    return value ? *value : std::string();
  }
};

struct HttpResponse {
  int status = 200;
  HeaderList headers;
  std::string body;
  bool closeConnection = false;

  void set(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
  const std::string* header(std::string_view name) const {
    for (const auto& [key, value] : headers)
      if (key == name) return &value;
    return nullptr;
  }

  static HttpResponse text(int status, std::string body) {
    HttpResponse response;
    response.status = status;
    response.set("Content-Type", "text/plain; charset=utf-8");
    response.body = std::move(body);
    return response;
  }
};

}  // namespace webui
