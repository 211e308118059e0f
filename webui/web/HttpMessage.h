#pragma once
// Plain request and response values passed between the HTTP host and the server; they
// carry no trace of the HTTP library, so everything above the host stays independent of it.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webui {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A request body the host wrote to a temporary file instead of memory (uploads); the file
// goes with the last reference.
struct SpooledBody {
  std::string path;
  SpooledBody() = default;
  SpooledBody(const SpooledBody&) = delete;
  SpooledBody& operator=(const SpooledBody&) = delete;
  ~SpooledBody() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(path, ignored);
  }
};

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // as received: path and query
  std::string path;    // percent-decoded path without the query
  std::string query;   // raw query string without '?'
  HeaderList headers;  // names in lower case
  std::string body;
  std::shared_ptr<SpooledBody> bodyFile;  // instead of body, when the host was told to spool it
  std::string peerAddress;                // address of the TCP peer
  bool secure = false;                    // arrived over TLS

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

// The open body of a streamed answer (Server-Sent Events): bytes go out in order, from
// any thread, until it is closed or the peer goes away.
class BodyWriter {
 public:
  virtual ~BodyWriter() = default;
  // Queues bytes; false once the connection is gone.
  virtual bool write(std::string bytes) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
};

struct HttpResponse {
  // Fills chunk with the next part of the body; false at the end. Called on an I/O thread,
  // one call per finished write, so a long file never sits in memory whole.
  using BodySource = std::function<bool(std::string& chunk)>;
  // Receives the writer once the head is out; the connection closes with the writer.
  using StreamOpened = std::function<void(std::shared_ptr<BodyWriter>)>;

  int status = 200;
  HeaderList headers;
  std::string body;
  bool closeConnection = false;
  BodySource bodySource;  // instead of body; Content-Length comes from headers when known
  StreamOpened streamOpened;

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
