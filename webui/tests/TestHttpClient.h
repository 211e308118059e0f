#pragma once
// A small libcurl client for the tests: one request, the status, headers and body back.

#include <string>
#include <utility>
#include <vector>

namespace webui::test {

struct TestResponse {
  long status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& lowerCaseName) const;
};

struct TestRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
};

TestResponse send(const TestRequest& request);
// The same from another loopback address of this machine (127.0.0.2 …) as the client's own.
TestResponse sendFrom(const std::string& localAddress, const TestRequest& request);
inline TestResponse get(const std::string& url, std::vector<std::string> headers = {}) {
  return send({"GET", url, std::move(headers), {}});
}

// Sends bytes as they are over a new connection to 127.0.0.1:port, for requests no HTTP
// client would send; the status of the answer, 0 when none came before the connection closed.
long sendRaw(int port, const std::string& bytes);

}  // namespace webui::test
