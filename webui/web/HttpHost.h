#pragma once
// The HTTP/HTTPS listener on Boost.Beast: asynchronous accept, keep-alive, idle time-outs,
// TLS 1.2+ with a cipher list, body limits checked from the headers before the body is
// read, and the security headers on every answer. The only file that knows Beast.

#include "HttpMessage.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace webui {

class HttpHost {
 public:
  // Writes the answer on the connection's own executor; may be called from any thread, once.
  using Responder = std::function<void(HttpResponse)>;
  using Handler = std::function<void(HttpRequest, Responder)>;
  // The largest body accepted for a request, judged from its head alone.
  using BodyLimit = std::function<std::uint64_t(const HttpRequest& head)>;

  struct Options {
    std::string httpAddress = "0.0.0.0";
    int httpPort = -1;  // -1: none; 0: any free port
    std::string httpsAddress = "0.0.0.0";
    int httpsPort = -1;
    std::string certificateFile;
    std::string privateKeyFile;
    std::string cipherList;
    int threads = 1;
    // Idle times, not deadlines: the longest silence while a request is read (and a TLS
    // handshake's time), between requests, and while a piece of an answer is written.
    std::chrono::milliseconds readTimeout{30'000};
    std::chrono::milliseconds keepAliveTimeout{60'000};
    std::chrono::milliseconds writeTimeout{60'000};
    // Requests whose body goes to a file in spoolFolder (HttpRequest::bodyFile) instead of
    // memory, judged from the head; none when unset.
    std::function<bool(const HttpRequest& head)> spoolsBody;
    std::string spoolFolder;
    // A status to refuse a request with from its head alone, before any body byte is
    // read (0: go on); for large bodies that only known senders may send.
    std::function<HttpResponse(const HttpRequest& head)> refuseHead;
  };

  HttpHost(Options options, Handler handler, BodyLimit bodyLimit);
  ~HttpHost();
  HttpHost(const HttpHost&) = delete;
  HttpHost& operator=(const HttpHost&) = delete;

  // Binds and starts the I/O threads; throws std::runtime_error when a port cannot be bound
  // or the TLS settings are unusable.
  void start();
  // Stops accepting, closes connections and joins the I/O threads (never call it on one of them).
  void stop();
  bool isRunning() const;
  bool onIoThread() const;
  int httpPort() const;  // the bound port, useful with port 0
  int httpsPort() const;
  // Runs fn on an I/O thread after delay; the function returned cancels it (from any thread).
  std::function<void()> runAfter(std::chrono::milliseconds delay, std::function<void()> fn);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace webui
