/*
 * Runs requests for the tests in two ways: through libcurl, whose callbacks fill a TestResponse,
 * and over a bare IPv4 loopback socket, where the caller decides which bytes go out and when.
 * Failures show up as values: status 0, false or a shorter string. The raw reads share pending_,
 * which holds bytes already taken from the socket but not yet handed out, so each read starts from
 * it before receiving more.
 */
#include "TestHttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <utility>
#include <vector>
#include <algorithm>
#include <memory>

namespace webui::test {
namespace {

// libcurl hands over the body in pieces, hence the append. Returning anything other than the size
// offered would make it abort the transfer.
std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// Called once per header line. The status line and the blank line that ends the head normally hold
// no colon and are passed over.
std::size_t collectHeader(char* data, std::size_t size, std::size_t count, void* target) {
  std::string line(data, size * count);
  std::size_t colon = line.find(':');
  if (colon != std::string::npos) {
    std::string name = line.substr(0, colon);
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ')) value.erase(value.begin());
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    static_cast<TestResponse*>(target)->headers.emplace_back(name, value);
  }
  return size * count;
}

}  // namespace

// A repeated header yields its first value; a missing one yields an empty string, just as an empty
// value does.
std::string TestResponse::header(const std::string& lowerCaseName) const {
  for (const auto& [name, value] : headers)
    if (name == lowerCaseName) return value;
  return {};
}

TestResponse send(const TestRequest& request) { return sendFrom({}, request); }

// The status stays 0 if the transfer fails, though headers and body may already hold what arrived
// before that.
TestResponse sendFrom(const std::string& localAddress, const TestRequest& request) {
  TestResponse response;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  curl_slist* headerList = nullptr;
  for (const auto& header : request.headers) headerList = curl_slist_append(headerList, header.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "POST") {
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, request.body.c_str());
    // The explicit size lets a body contain zero bytes; otherwise curl would measure it with
    // strlen. Curl keeps only the pointer to the body, so request has to live until the transfer
    // ends.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  }
  // Without it curl waits for the body a HEAD answer announces but never sends.
  if (request.method == "HEAD") curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
  // The "host!" prefix makes curl take the rest as an address or host name and not as an interface
  // name.
  std::string interface = "host!" + localAddress;
  if (!localAddress.empty()) curl_easy_setopt(curl.get(), CURLOPT_INTERFACE, interface.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headerList);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &response.body);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &response);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 20L);
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 0L);
  // Keeps "/../" and "/./" in the path, which curl would otherwise resolve before sending.
  curl_easy_setopt(curl.get(), CURLOPT_PATH_AS_IS, 1L);
  if (curl_easy_perform(curl.get()) == CURLE_OK)
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.status);
  // Curl does not copy the list, so it can be freed only after the transfer.
  curl_slist_free_all(headerList);
  return response;
}

long sendRaw(int port, const std::string& bytes) {
  RawConnection connection(port);
  if (!connection.send(bytes)) return 0;
  return statusOf(connection.readToEnd());
}

RawConnection::RawConnection(int port, int receiveBuffer) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return;
  // Set before connect, because the TCP window scale is settled during the handshake.
  if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval wait{20, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    // -1 marks a connection that never came about; the other methods test for it and fail at once.
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    // The kernel may accept only part: if 40000 of 65536 bytes go, the next round offers the
    // remaining 25536. MSG_NOSIGNAL turns a broken pipe into an error return where SIGPIPE would
    // end the test process.
    ssize_t done = fd_ < 0 ? -1 : ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (done <= 0) return false;
    sent += static_cast<std::size_t>(done);
  }
  return true;
}

std::string RawConnection::readHead() {
  std::string answer = std::exchange(pending_, std::string());
  char buffer[4096];
  // Searches the whole answer each time, so a blank line split between two receives is still
  // found.
  while (answer.find("\r\n\r\n") == std::string::npos) {
    ssize_t got = fd_ < 0 ? -1 : ::recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) return answer;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  // The 4 is the length of the marker: "...\r\n\r\nabc" returns up to the blank line and leaves
  // "abc" in pending_.
  std::size_t end = answer.find("\r\n\r\n") + 4;
  pending_ = answer.substr(end);
  return answer.substr(0, end);
}

std::string RawConnection::readSome(std::size_t most) {
  std::string answer = std::exchange(pending_, std::string());
  std::vector<char> buffer(64 * 1024);
  while (answer.size() < most) {
    ssize_t got = fd_ < 0 ? -1 : ::recv(fd_, buffer.data(), std::min(buffer.size(), most - answer.size()), 0);
    if (got <= 0) break;
    answer.append(buffer.data(), static_cast<std::size_t>(got));
  }
  // Receives are capped at what is still wanted, so an excess can only come from pending_: with 10
  // bytes held and most 4, 4 are returned and 6 kept.
  if (answer.size() > most) {
    pending_ = answer.substr(most);
    answer.resize(most);
  }
  return answer;
}

std::string RawConnection::readToEnd() {
  std::string answer = std::exchange(pending_, std::string());
  char buffer[4096];
  for (ssize_t got; fd_ >= 0 && (got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(got));
  return answer;
}

// Waits for one byte and consumes it if it comes. Bytes left in pending_ already prove that the
// server sent something.
bool RawConnection::endedSilently() {
  char byte = 0;
  if (fd_ < 0 || !pending_.empty()) return false;
  ssize_t got = ::recv(fd_, &byte, 1, 0);
  // 0: closed; a reset is an end too; a time-out (EAGAIN) is not.
  return got == 0 || (got < 0 && errno == ECONNRESET);
}

long statusOf(const std::string& answer) {
  // "HTTP/1.1 400 Bad Request"
  if (!answer.starts_with("HTTP/1.1 ") || answer.size() < 12) return 0;
  // The status starts after the 9 characters of "HTTP/1.1 "; the length check above guarantees
  // that three more follow.
  return std::stol(answer.substr(9, 3));
}

}  // namespace webui::test
