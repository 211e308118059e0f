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

// One connection to 127.0.0.1:port, written and read by hand: requests sent in pieces, at
// a pace, or not at all. Every read is bounded (20 s), so a broken host fails the test
// instead of hanging it.
class RawConnection {
 public:
  // receiveBuffer: the socket's receive buffer in bytes (0: the system's, which grows).
  explicit RawConnection(int port, int receiveBuffer = 0);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False once the server has closed or reset the connection.
  bool send(const std::string& bytes);
  // What arrives up to the end of the first answer's head (all of it, without an end).
  std::string readHead();
  // The next bytes up to most, fewer only when the connection ends.
  std::string readSome(std::size_t most);
  // Everything the server sends until it ends the connection.
  std::string readToEnd();
  // Whether the server ended the connection (a close or a reset) without sending a byte.
  bool endedSilently();

 private:
  int fd_ = -1;
  std::string pending_;  // read beyond the head readHead returned
};

// The status of an answer's first line ("HTTP/1.1 413 …"), 0 when there is none.
long statusOf(const std::string& answer);

}  // namespace webui::test
