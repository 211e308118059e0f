/*
 * Answers HTTP requests with one fixed reply from a forked child. The child builds the server,
 * announces its port and runs one event loop per thread. The acceptor lives on the first loop and
 * deals each new socket to the next loop in turn, where a connection object reads and writes until
 * an error or a reply without keep-alive ends it.
 */
#include "BareServer.h"

#include <optional>
#include <thread>

namespace bench {
namespace {

// One keep-alive connection: read a request, write the reply, again; both buffers reused.
class BareConnection : public std::enable_shared_from_this<BareConnection> {
 public:
  BareConnection(tcp::socket socket, const http::response<http::string_body>& reply)
      : stream_(std::move(socket)), reply_(reply) {}

  void read() {
    // A Beast parser handles a single message, so each request needs a new one. The buffer stays,
    // since it may already hold the start of the next request.
    request_.emplace();
    // The handler's shared pointer is what keeps the connection alive; once no operation is
    // pending, the object goes and its socket closes.
    http::async_read(stream_, buffer_, *request_,
                     [me = shared_from_this()](beast::error_code error, std::size_t) { me->onRead(error); });
  }

 private:
  void onRead(beast::error_code error) {
    if (error) return;
    reply_.keep_alive(request_->get().keep_alive());
    // The reply must not change while it is being written, so the next read starts only after the
    // write has finished.
    http::async_write(stream_, reply_, [me = shared_from_this()](beast::error_code error, std::size_t) {
      if (error || !me->reply_.keep_alive()) return;
      me->read();
    });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> request_;
  http::response<http::string_body> reply_;  // a copy per connection: its keep-alive is its own
};

class BareServer {
 public:
  explicit BareServer(const BareReply& reply) {
    reply_.version(11);
    reply_.result(http::status::ok);
    for (const auto& [name, value] : reply.fields) reply_.insert(name, value);
    reply_.body() = reply.body;
    // Sets the content length from the body, so it has to follow the line above.
    reply_.prepare_payload();
    // hardware_concurrency may return 0 when the number is unknown.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < threads; ++i) loops_.push_back(std::make_unique<net::io_context>(1));
    acceptor_.emplace(*loops_.front(), tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
  }

  int port() const { return acceptor_->local_endpoint().port(); }

  // Runs until the process is told to end.
  void run() {
    accept();
    std::vector<std::thread> threads;
    for (auto& loop : loops_)
      threads.emplace_back([&loop] {
        // Keeps run() from returning on a loop that has no connection yet.
        auto work = net::make_work_guard(*loop);
        loop->run();
      });
    for (auto& thread : threads) thread.join();
  }

 private:
  void accept() {
    net::io_context& loop = *loops_[next_++ % loops_.size()];
    acceptor_->async_accept(loop, [this](beast::error_code error, tcp::socket socket) {
      if (error) return;
      socket.set_option(tcp::no_delay(true));
      // Moves the start of the connection to its own loop's thread, the only one that then touches
      // it.
      net::post(socket.get_executor(), [this, socket = std::move(socket)]() mutable {
        std::make_shared<BareConnection>(std::move(socket), reply_)->read();
      });
      accept();
    });
  }

  // Declared before the acceptor so that it is destroyed after it: the acceptor uses the first
  // loop.
  std::vector<std::unique_ptr<net::io_context>> loops_;
  std::optional<tcp::acceptor> acceptor_;
  std::size_t next_ = 0;
  http::response<http::string_body> reply_;
};

}  // namespace

ServerChild startBareServer(const BareReply& reply) {
  return forkServer([&](int portFd) {
    BareServer server(reply);
    // The constructor has already bound the port and is listening, so clients that connect before
    // run() wait in the queue.
    announcePort(portFd, server.port());
    server.run();
  });
}

}  // namespace bench
