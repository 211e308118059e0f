#include "HttpHost.h"

#include "UrlEncoding.h"

#include <openssl/ssl.h>
#include <stdlib.h>
#include <unistd.h>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <deque>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace webui {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t kHeaderLimit = 16 * 1024;
// How long the body of a refused request is read and dropped after the answer, at most.
constexpr std::chrono::seconds kLingerTime{30};
constexpr int kBacklog = std::max(1024, SOMAXCONN);
// How long a stop waits for answers already handed to their connections.
constexpr std::chrono::seconds kAnswerDrainWait{2};
thread_local bool tlsOnIoThread = false;

const char* kContentSecurityPolicy =
    "script-src 'self'; object-src 'none'; frame-ancestors 'self'; style-src 'self' 'unsafe-inline'";
const char* kStrictTransportSecurity = "max-age=31536000; includeSubDomains";

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

HttpRequest headOf(const http::request<http::string_body>& message, const std::string& peer, bool secure) {
  HttpRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  std::size_t question = request.target.find('?');
  request.path = percentDecode(request.target.substr(0, question), false).value_or(std::string());
  if (question != std::string::npos) request.query = request.target.substr(question + 1);
  for (const auto& field : message)
    request.headers.emplace_back(lowerCase(std::string(field.name_string())), std::string(field.value()));
  request.peerAddress = peer;
  request.secure = secure;
  return request;
}

// Whether the body's framing is one the parser reads as the sender meant it: no transfer
// coding, or "chunked" alone (its name in any case, RFC 9112). Any other coding leaves the
// body's end unknown, and its bytes would be read as the next request.
bool hasReadableFraming(const HttpRequest& head) {
  int fields = 0;
  bool chunkedAlone = true;
  for (const auto& [name, value] : head.headers) {
    if (name != "transfer-encoding") continue;
    ++fields;
    chunkedAlone = chunkedAlone && lowerCase(value) == "chunked";
  }
  return fields == 0 || (fields == 1 && chunkedAlone);
}

// What the parser refused in the request itself, as against a peer that closed or timed out.
bool isMalformedRequest(beast::error_code error) {
  if (error.category() != beast::error_code(http::error::bad_method).category()) return false;
  return error != http::error::end_of_stream && error != http::error::partial_message;
}

template <class Message>
void addSecurityHeaders(Message& message, bool secure) {
  if (message.find("Content-Security-Policy") == message.end())
    message.set("Content-Security-Policy", kContentSecurityPolicy);
  message.set("X-Content-Type-Options", "nosniff");
  message.set("Referrer-Policy", "same-origin");
  // A browser that reached us over TLS keeps to it, also for links typed as http.
  if (secure) message.set("Strict-Transport-Security", kStrictTransportSecurity);
}

std::string peerOf(const tcp::socket& socket) {
  boost::system::error_code error;
  auto endpoint = socket.remote_endpoint(error);
  if (error) return std::string();
  auto address = endpoint.address();
  if (address.is_v6() && address.to_v6().is_v4_mapped())
    return net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6()).to_string();
  return address.to_string();
}

// The body of a streamed answer on one connection: writes go out one after the other on
// the connection's executor; a failed write or close() ends the connection.
template <class Conn>
class StreamWriter : public BodyWriter, public std::enable_shared_from_this<StreamWriter<Conn>> {
 public:
  StreamWriter(std::shared_ptr<Conn> connection, std::chrono::milliseconds writeTimeout)
      : connection_(std::move(connection)), writeTimeout_(writeTimeout) {}

  bool write(std::string bytes) override {
    std::lock_guard lock(mutex_);
    if (!open_ || closing_) return false;
    queue_.push_back(std::move(bytes));
    kick();
    return true;
  }
  void close() override {
    std::lock_guard lock(mutex_);
    if (!open_ || closing_) return;
    closing_ = true;
    kick();
  }
  bool isOpen() const override {
    std::lock_guard lock(mutex_);
    return open_ && !closing_;
  }

 private:
  // Starts the write loop unless it runs (mutex held).
  void kick() {
    if (writing_) return;
    writing_ = true;
    net::post(connection_->stream().get_executor(), [me = this->shared_from_this()] { me->next(); });
  }
  void next() {
    std::string* front = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) {
        writing_ = false;
        if (closing_) end();
        return;
      }
      front = &queue_.front();
    }
    beast::get_lowest_layer(connection_->stream()).expires_after(writeTimeout_);
    net::async_write(connection_->stream(), net::buffer(*front),
                     [me = this->shared_from_this()](beast::error_code error, std::size_t) {
                       beast::get_lowest_layer(me->connection_->stream()).expires_never();
                       {
                         std::lock_guard lock(me->mutex_);
                         me->queue_.pop_front();
                         if (error) {
                           me->queue_.clear();
                           me->closing_ = true;
                         }
                       }
                       me->next();
                     });
  }
  void end() {
    open_ = false;
    connection_->shutdown();
  }

  std::shared_ptr<Conn> connection_;
  std::chrono::milliseconds writeTimeout_;
  mutable std::mutex mutex_;
  std::deque<std::string> queue_;
  bool writing_ = false;
  bool closing_ = false;
  bool open_ = true;
};

struct Shared {
  Shared(HttpHost::Options options, HttpHost::Handler handler, HttpHost::BodyLimit bodyLimit)
      : options(std::move(options)), handler(std::move(handler)), bodyLimit(std::move(bodyLimit)) {}
  HttpHost::Options options;
  HttpHost::Handler handler;
  HttpHost::BodyLimit bodyLimit;
  // Answers handed to a connection and not yet written: the host's stop waits for them.
  mutable std::atomic<int> answersInFlight{0};
};

// One keep-alive connection; Derived gives stream() and shutdown() for plain or TLS.
template <class Derived>
class Connection {
 public:
  Connection(std::shared_ptr<const Shared> shared, std::string peer, bool secure)
      : shared_(std::move(shared)), peer_(std::move(peer)), secure_(secure) {}
  ~Connection() { answerDone(); }

 protected:
  Derived& self() { return static_cast<Derived&>(*this); }

  // The time-out of what the connection waits for now: past it the socket is closed, and
  // the waiting read or write ends with an error. Moving it later (every request does) only
  // stores the time; the timer is set again when it fires early, or for an earlier time,
  // so that a request costs no timer system call.
  void setDeadline(std::chrono::milliseconds after) {
    due_ = std::chrono::steady_clock::now() + after;
    if (armedFor_ > due_) armDeadline();
  }
  // Waits without a time-out (a handler's answer is awaited; a streamed body has its own).
  void clearDeadline() { due_ = std::chrono::steady_clock::time_point::max(); }

  // The answer of the request is written (or the connection ends without it).
  void answerDone() {
    if (answering_) shared_->answersInFlight--;
    answering_ = false;
  }

  void readRequest() {
    answerDone();
    fileParser_.reset();
    spooledBody_.reset();
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    // The route's limit is known only once the head is read, and is applied then; until
    // then no length may be refused (Beast's own default would refuse any body over 1 MiB;
    // "none" would refuse every length, as Beast compares the length with the optional).
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    setDeadline(shared_->options.keepAliveTimeout);
    http::async_read_header(
        self().stream(), buffer_, *parser_,
        [me = self().shared_from_this()](beast::error_code error, std::size_t) { me->onHeader(error); });
  }

 private:
  void onHeader(beast::error_code error) {
    if (error) return refuseMalformed(error);
    head_ = headOf(parser_->get(), peer_, secure_);
    headOnly_ = head_.method == "HEAD";
    if (!hasReadableFraming(head_)) return refuseUnread(HttpResponse::text(400, "Bad request"));
    if (shared_->options.refuseHead) {
      HttpResponse refusal = shared_->options.refuseHead(head_);
      if (refusal.status != 0) return refuseUnread(std::move(refusal));
    }
    std::uint64_t limit = shared_->bodyLimit(head_);
    auto length = parser_->content_length();
    if (length && *length > limit) return refuseTooLarge();
    parser_->body_limit(limit);
    if (parser_->is_done()) return onBody({});
    if (shared_->options.spoolsBody && shared_->options.spoolsBody(head_) && !spoolBody(limit)) {
      keepAlive_ = false;
      return write(HttpResponse::text(500, "Internal error"));
    }
    if (lowerCase(head_.headerValue("expect")) == "100-continue") return sendContinue();
    readBody();
  }

  // The client waits for this before it sends the body (curl does so above 1 KiB).
  void sendContinue() {
    auto message = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
    setDeadline(shared_->options.writeTimeout);
    http::async_write(self().stream(), *message,
                      [me = self().shared_from_this(), message](beast::error_code error, std::size_t) {
                        if (error) return me->shutdown();
                        me->readBody();
                      });
  }

  // Moves the parser to a file body in a new temporary file (mode 0600).
  bool spoolBody(std::uint64_t limit) {
    auto spooled = std::make_shared<SpooledBody>();
    std::string pattern = shared_->options.spoolFolder + "/webui-body-XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
      std::cerr << "webui: cannot spool a request body in " << shared_->options.spoolFolder << "\n";
      return false;
    }
    ::close(fd);
    spooled->path = pattern;
    fileParser_.emplace(std::move(*parser_));
    parser_.reset();
    fileParser_->body_limit(limit);
    beast::error_code error;
    fileParser_->get().body().open(pattern.c_str(), beast::file_mode::write, error);
    if (error) return false;
    spooledBody_ = std::move(spooled);
    return true;
  }

  // The body a piece at a time, each piece under the read time-out: a body that keeps
  // arriving is taken however long it takes, a connection that falls silent is closed.
  void readBody() {
    setDeadline(shared_->options.readTimeout);
    auto piece = [me = self().shared_from_this()](beast::error_code error, std::size_t) { me->onBodyPiece(error); };
    if (fileParser_) return http::async_read_some(self().stream(), buffer_, *fileParser_, std::move(piece));
    http::async_read_some(self().stream(), buffer_, *parser_, std::move(piece));
  }

  void onBodyPiece(beast::error_code error) {
    bool done = fileParser_ ? fileParser_->is_done() : parser_->is_done();
    if (error || done) return onBody(error);
    readBody();
  }

  void onBody(beast::error_code error) {
    if (error == http::error::body_limit) return refuseTooLarge();
    if (error) return refuseMalformed(error);
    clearDeadline();
    HttpRequest request = std::move(head_);
    if (fileParser_) {
      keepAlive_ = fileParser_->get().keep_alive();
      fileParser_->get().body().close();
      fileParser_.reset();
      request.bodyFile = std::move(spooledBody_);
    } else {
      keepAlive_ = parser_->get().keep_alive();
      request.body = std::move(parser_->get().body());
    }
    auto me = self().shared_from_this();
    auto executor = self().stream().get_executor();
    auto answered = std::make_shared<std::atomic<bool>>(false);
    HttpHost::Responder respond = [me, executor, answered](HttpResponse response) {
      if (answered->exchange(true)) return;
      me->shared_->answersInFlight++;
      // Written at once when given on the connection's own thread (an answer of the request's
      // handler itself), else handed over to that thread.
      net::dispatch(executor, [me, response = std::move(response)]() mutable {
        me->answering_ = true;
        me->write(std::move(response));
      });
    };
    try {
      shared_->handler(std::move(request), respond);
    } catch (const std::exception& error) {
      // One failed request must not take an I/O thread down with it.
      std::cerr << "webui: request failed: " << error.what() << "\n";
      respond(HttpResponse::text(500, "Internal error"));
    }
  }

  void refuseTooLarge() { refuseUnread(HttpResponse::text(413, "Request too large")); }

  // A request the parser could not read still gets an answer before the connection
  // closes; a peer that went away or timed out gets none.
  void refuseMalformed(beast::error_code error) {
    if (!isMalformedRequest(error)) return self().shutdown();
    if (error == http::error::body_limit) return refuseTooLarge();
    headOnly_ = false;
    if (error == http::error::header_limit)
      return refuseUnread(HttpResponse::text(431, "Request header fields too large"));
    refuseUnread(HttpResponse::text(400, "Bad request"));
  }

  void refuseUnread(HttpResponse response) {
    // The rest of the body is never read, so the connection cannot be reused.
    keepAlive_ = false;
    bodyUnread_ = true;
    response.closeConnection = true;
    write(std::move(response));
  }

  // After the answer to a request whose body was left unread: closing at once, with the
  // body still arriving, would reset the connection, and the client (a browser still
  // uploading) could lose the answer. So the rest is read and dropped until the client
  // closes, falls silent for the read time-out, or the linger time is up.
  void linger() {
    answerDone();
    self().endSending();
    lingerUntil_ = std::chrono::steady_clock::now() + kLingerTime;
    drain();
  }

  void drain() {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lingerUntil_ - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds::zero()) return self().shutdown();
    setDeadline(std::min(left, shared_->options.readTimeout));
    buffer_.clear();
    self().stream().async_read_some(buffer_.prepare(64 * 1024),
                                    [me = self().shared_from_this()](beast::error_code error, std::size_t) {
                                      if (error) return me->shutdown();
                                      me->drain();
                                    });
  }

  // Writes a whole message a piece at a time, each piece under the write time-out: a long
  // answer to a slow reader that keeps taking it is never cut.
  template <class Serializer, class Done>
  void writePieces(std::shared_ptr<Serializer> serializer, Done done) {
    setDeadline(shared_->options.writeTimeout);
    http::async_write_some(self().stream(), *serializer,
                           [me = self().shared_from_this(), serializer, done = std::move(done)](beast::error_code error,
                                                                                                std::size_t) mutable {
                             if (!error && !serializer->is_done())
                               return me->writePieces(std::move(serializer), std::move(done));
                             // The write's time-out stays: what comes next (the next read, the
                             // linger, the end) sets its own.
                             done(error);
                           });
  }

  void write(HttpResponse response) {
    if (response.streamOpened || response.bodySource) return writeHead(std::move(response));
    auto message = std::make_shared<http::response<http::string_body>>();
    message->version(11);
    message->result(static_cast<unsigned>(response.status));
    for (auto& [name, value] : response.headers) message->insert(name, value);
    addSecurityHeaders(*message, secure_);
    message->body() = std::move(response.body);
    message->keep_alive(keepAlive_ && !response.closeConnection);
    message->prepare_payload();
    // HEAD: the length GET would have, without the body.
    if (headOnly_) message->body().clear();
    auto serializer = std::make_shared<http::response_serializer<http::string_body>>(*message);
    writePieces(serializer, [me = self().shared_from_this(), message](beast::error_code error) {
      if (error) return me->shutdown();
      if (me->bodyUnread_) return me->linger();
      if (!message->keep_alive()) return me->shutdown();
      me->readRequest();
    });
  }

  // The head alone, then the body from the source or through a writer.
  void writeHead(HttpResponse response) {
    auto message = std::make_shared<http::response<http::empty_body>>();
    message->version(11);
    message->result(static_cast<unsigned>(response.status));
    for (auto& [name, value] : response.headers) message->insert(name, value);
    addSecurityHeaders(*message, secure_);
    // Without a length the body can only end with the connection.
    bool endsWithClose = response.streamOpened || message->find(http::field::content_length) == message->end();
    message->keep_alive(!endsWithClose && keepAlive_ && !response.closeConnection);
    auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*message);
    setDeadline(shared_->options.writeTimeout);
    http::async_write_header(self().stream(), *serializer,
                             [me = self().shared_from_this(), message, serializer, response = std::move(response)](
                                 beast::error_code error, std::size_t) mutable {
                               me->clearDeadline();
                               if (error) return me->shutdown();
                               if (me->headOnly_) return me->afterHeadOnly(message->keep_alive());
                               if (response.streamOpened)
                                 return response.streamOpened(
                                     std::make_shared<StreamWriter<Derived>>(me, me->shared_->options.writeTimeout));
                               me->writeSourced(std::move(response.bodySource), message->keep_alive());
                             });
  }

  void afterHeadOnly(bool keepAlive) {
    if (!keepAlive) return self().shutdown();
    readRequest();
  }

  void writeSourced(HttpResponse::BodySource source, bool keepAlive) {
    auto chunk = std::make_shared<std::string>();
    bool more = false;
    try {
      more = source(*chunk);
    } catch (const std::exception& error) {
      std::cerr << "webui: a streamed body failed: " << error.what() << "\n";
      return self().shutdown();
    }
    if (!more) {
      if (!keepAlive) return self().shutdown();
      return readRequest();
    }
    setDeadline(shared_->options.writeTimeout);
    net::async_write(self().stream(), net::buffer(*chunk),
                     [me = self().shared_from_this(), chunk, source = std::move(source), keepAlive](
                         beast::error_code error, std::size_t) mutable {
                       me->clearDeadline();
                       if (error) return me->shutdown();
                       me->writeSourced(std::move(source), keepAlive);
                     });
  }

  void armDeadline() {
    if (!timer_) timer_.emplace(self().stream().get_executor());
    armedFor_ = due_;
    timer_->expires_at(due_);
    // The timer belongs to the connection: a connection gone meanwhile is not touched.
    timer_->async_wait([weak = self().weak_from_this()](beast::error_code error) {
      auto me = weak.lock();
      if (!me || error) return;
      me->onDeadline();
    });
  }

  void onDeadline() {
    armedFor_ = std::chrono::steady_clock::time_point::max();
    if (due_ == std::chrono::steady_clock::time_point::max()) return;
    if (std::chrono::steady_clock::now() < due_) return armDeadline();
    beast::error_code ignored;
    beast::get_lowest_layer(self().stream()).socket().close(ignored);
  }

  std::shared_ptr<const Shared> shared_;
  std::optional<net::steady_timer> timer_;
  std::chrono::steady_clock::time_point due_ = std::chrono::steady_clock::time_point::max();
  std::chrono::steady_clock::time_point armedFor_ = std::chrono::steady_clock::time_point::max();
  bool answering_ = false;  // an answer counted in answersInFlight is being written
  std::string peer_;
  bool secure_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::request_parser<http::file_body>> fileParser_;  // while a body is spooled
  std::shared_ptr<SpooledBody> spooledBody_;
  HttpRequest head_;
  bool keepAlive_ = true;
  bool headOnly_ = false;    // the request was HEAD: answers go without their body
  bool bodyUnread_ = false;  // the request was refused before its body was read
  std::chrono::steady_clock::time_point lingerUntil_;
};

class PlainConnection : public Connection<PlainConnection>, public std::enable_shared_from_this<PlainConnection> {
 public:
  PlainConnection(tcp::socket socket, std::shared_ptr<const Shared> shared)
      : Connection(std::move(shared), peerOf(socket), false), stream_(std::move(socket)) {}
  void run() { readRequest(); }
  beast::tcp_stream& stream() { return stream_; }
  void shutdown() {
    answerDone();
    endSending();
  }
  // The client sees the end of the answer while it may still send.
  void endSending() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

 private:
  beast::tcp_stream stream_;
};

class TlsConnection : public Connection<TlsConnection>, public std::enable_shared_from_this<TlsConnection> {
 public:
  TlsConnection(tcp::socket socket, net::ssl::context& context, std::shared_ptr<const Shared> shared,
                std::chrono::milliseconds handshakeTimeout)
      : Connection(std::move(shared), peerOf(socket), true),
        stream_(std::move(socket), context),
        handshakeTimeout_(handshakeTimeout) {}
  void run() {
    setDeadline(handshakeTimeout_);
    stream_.async_handshake(net::ssl::stream_base::server, [me = shared_from_this()](beast::error_code error) {
      if (error) return;
      me->readRequest();
    });
  }
  beast::ssl_stream<beast::tcp_stream>& stream() { return stream_; }
  // TLS has no half close: the end comes with shutdown(), after the client has stopped sending.
  void endSending() {}
  void shutdown() {
    answerDone();
    setDeadline(std::chrono::seconds(5));
    stream_.async_shutdown([me = shared_from_this()](beast::error_code) {});
  }

 private:
  beast::ssl_stream<beast::tcp_stream> stream_;
  std::chrono::milliseconds handshakeTimeout_;
};

}  // namespace

class HttpHost::Impl {
 public:
  Impl(Options options, Handler handler, BodyLimit bodyLimit)
      : tls_(net::ssl::context::tls_server),
        shared_(std::make_shared<Shared>(std::move(options), std::move(handler), std::move(bodyLimit))) {}

  void start() {
    const Options& options = shared_->options;
    for (int i = 0; i < std::max(1, options.threads); ++i) loops_.push_back(std::make_unique<Loop>());
    if (options.httpsPort >= 0) configureTls();
    if (options.httpPort >= 0) plain_ = listen(options.httpAddress, options.httpPort);
    if (options.httpsPort >= 0) secure_ = listen(options.httpsAddress, options.httpsPort);
    if (plain_) accept(*plain_, false);
    if (secure_) accept(*secure_, true);
    running_ = true;
    for (auto& loop : loops_)
      loop->thread = std::thread([&io = loop->io] {
        tlsOnIoThread = true;
        io.run();
      });
  }

  void stop() {
    if (!running_.exchange(false)) return;
    awaitAnswersInFlight();
    for (auto& loop : loops_) {
      loop->work.reset();
      loop->io.stop();
    }
    for (auto& loop : loops_) loop->thread.join();
    // Closed only now: the acceptors belong to the first loop's thread while it runs.
    boost::system::error_code ignored;
    if (plain_) plain_->close(ignored);
    if (secure_) secure_->close(ignored);
  }

  // Answers already handed over are written before the loops stop, for a bounded time: a
  // request answered just before the stop still gets its answer.
  void awaitAnswersInFlight() const {
    auto until = std::chrono::steady_clock::now() + kAnswerDrainWait;
    while (shared_->answersInFlight.load() > 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  int boundPort(const std::unique_ptr<tcp::acceptor>& acceptor) const {
    if (!acceptor) return -1;
    boost::system::error_code error;
    auto endpoint = acceptor->local_endpoint(error);
    return error ? -1 : endpoint.port();
  }

  std::function<void()> runAfter(std::chrono::milliseconds delay, std::function<void()> fn) {
    // The cancel goes through the timer's loop, so that it does not race the wait.
    auto timer = std::make_shared<net::steady_timer>(nextLoop(), delay);
    timer->async_wait([timer, fn = std::move(fn)](boost::system::error_code error) {
      if (!error) fn();
    });
    std::weak_ptr<net::steady_timer> weak = timer;
    return [weak] {
      if (auto live = weak.lock()) net::post(live->get_executor(), [live] { live->cancel(); });
    };
  }

  // One I/O thread with an event loop of its own. A connection lives on one loop, so its
  // handlers and the answers posted to it take only that loop's lock: no scheduler is
  // shared by every request of every connection.
  struct Loop {
    net::io_context io{1};
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work{net::make_work_guard(io)};
    std::thread thread;
  };

  // The loops go last: acceptors and pending handlers refer to them.
  std::vector<std::unique_ptr<Loop>> loops_;
  std::atomic<std::size_t> nextLoop_{0};
  net::ssl::context tls_;
  std::atomic<bool> running_{false};
  std::unique_ptr<tcp::acceptor> plain_;
  std::unique_ptr<tcp::acceptor> secure_;

 private:
  void configureTls() {
    const Options& options = shared_->options;
    tls_.set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                     net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1 |
                     net::ssl::context::single_dh_use);
    SSL_CTX_set_min_proto_version(tls_.native_handle(), TLS1_2_VERSION);
    if (!options.cipherList.empty() && SSL_CTX_set_cipher_list(tls_.native_handle(), options.cipherList.c_str()) != 1)
      throw std::runtime_error("Invalid TLS cipher list: " + options.cipherList);
    try {
      tls_.use_certificate_chain_file(options.certificateFile);
      tls_.use_private_key_file(options.privateKeyFile, net::ssl::context::pem);
    } catch (const std::exception& error) {
      throw std::runtime_error("Cannot load the TLS certificate or key: " + std::string(error.what()));
    }
  }

  std::unique_ptr<tcp::acceptor> listen(const std::string& address, int port) {
    boost::system::error_code error;
    auto ip = net::ip::make_address(address, error);
    if (error) throw std::runtime_error("Invalid listen address: " + address);
    tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    auto acceptor = std::make_unique<tcp::acceptor>(loops_.front()->io);
    acceptor->open(endpoint.protocol());
    acceptor->set_option(net::socket_base::reuse_address(true));
    acceptor->bind(endpoint, error);
    if (error) throw std::runtime_error("Cannot bind " + address + ":" + std::to_string(port) + ": " + error.message());
    acceptor->listen(kBacklog);
    return acceptor;
  }

  // The loops take new connections in turn.
  net::io_context& nextLoop() { return loops_[nextLoop_++ % loops_.size()]->io; }

  // Accepts on the first loop and starts each connection on its own loop's thread.
  void accept(tcp::acceptor& acceptor, bool secure) {
    acceptor.async_accept(nextLoop(), [this, &acceptor, secure](boost::system::error_code error, tcp::socket socket) {
      if (error == net::error::operation_aborted || !acceptor.is_open()) return;
      if (!error) {
        socket.set_option(tcp::no_delay(true), error);
        auto executor = socket.get_executor();
        net::post(executor, [this, secure, socket = std::move(socket)]() mutable { serve(std::move(socket), secure); });
      }
      accept(acceptor, secure);
    });
  }

  void serve(tcp::socket socket, bool secure) {
    if (secure)
      std::make_shared<TlsConnection>(std::move(socket), tls_, shared_, shared_->options.readTimeout)->run();
    else
      std::make_shared<PlainConnection>(std::move(socket), shared_)->run();
  }

  std::shared_ptr<const Shared> shared_;
};

HttpHost::HttpHost(Options options, Handler handler, BodyLimit bodyLimit)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handler), std::move(bodyLimit))) {}

HttpHost::~HttpHost() { stop(); }

void HttpHost::start() { impl_->start(); }
void HttpHost::stop() { impl_->stop(); }
bool HttpHost::isRunning() const { return impl_->running_; }
bool HttpHost::onIoThread() const { return tlsOnIoThread; }
int HttpHost::httpPort() const { return impl_->boundPort(impl_->plain_); }
int HttpHost::httpsPort() const { return impl_->boundPort(impl_->secure_); }
std::function<void()> HttpHost::runAfter(std::chrono::milliseconds delay, std::function<void()> fn) {
  return impl_->runAfter(delay, std::move(fn));
}

}  // namespace webui
