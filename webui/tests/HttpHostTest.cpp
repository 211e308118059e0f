#include <webui/web/HttpHost.h>

#include "TestHttpClient.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace webui {
namespace {

using test::send;

// A host that echoes the body size and records whether a handler ran.
class HttpHostTest : public ::testing::Test {
 protected:
  HttpHost::Options options() {
    HttpHost::Options options;
    options.httpAddress = "127.0.0.1";
    options.httpPort = 0;
    options.threads = 2;
    return options;
  }
  std::unique_ptr<HttpHost> startHost(HttpHost::Options options) {
    auto host = std::make_unique<HttpHost>(
        options,
        [this](HttpRequest request, HttpHost::Responder respond) {
          ++handled_;
          respond(
              HttpResponse::text(200, request.method + " " + request.path + " " + std::to_string(request.body.size())));
        },
        [](const HttpRequest&) { return std::uint64_t{1000}; });
    host->start();
    return host;
  }
  std::atomic<int> handled_{0};
};

TEST_F(HttpHostTest, AnswersWithSecurityHeaders) {
  auto host = startHost(options());
  auto response = test::get("http://127.0.0.1:" + std::to_string(host->httpPort()) + "/a%20b?x=1");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "GET /a b 0");
  EXPECT_EQ(response.header("x-content-type-options"), "nosniff");
  EXPECT_EQ(response.header("referrer-policy"), "same-origin");
  EXPECT_EQ(response.header("content-security-policy"),
            "script-src 'self'; object-src 'none'; frame-ancestors 'self'; style-src 'self' 'unsafe-inline'");
  // Only an answer over TLS may tell the browser to keep to TLS.
  EXPECT_EQ(response.header("strict-transport-security"), "");
}

TEST_F(HttpHostTest, RefusesOversizedBodiesBeforeTheHandler) {
  auto host = startHost(options());
  std::string url = "http://127.0.0.1:" + std::to_string(host->httpPort()) + "/up";
  EXPECT_EQ(send({"POST", url, {}, std::string(1000, 'x')}).body, "POST /up 1000");
  EXPECT_EQ(send({"POST", url, {}, std::string(1001, 'x')}).status, 413);
  // Chunked: no length in the head, so the parser's own limit stops the read.
  EXPECT_EQ(send({"POST", url, {"Transfer-Encoding: chunked"}, std::string(5000, 'x')}).status, 413);
  EXPECT_EQ(handled_, 1);
}

TEST_F(HttpHostTest, RequestsItCannotReadAreAnsweredBeforeTheConnectionCloses) {
  auto host = startHost(options());
  struct Case {
    const char* name;
    std::string bytes;
    long status;
  };
  const Case cases[] = {
      {"not HTTP at all", "HELLO THERE\r\n\r\n", 400},
      {"a header line without a colon", "GET / HTTP/1.1\r\nHost: a\r\nno colon here\r\n\r\n", 400},
      {"a version that is no version", "GET / HTTP/x.y\r\nHost: a\r\n\r\n", 400},
      {"a length that is no number", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: ten\r\n\r\n", 400},
      {"a chunk size that is no number", "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      {"headers over the limit", "GET / HTTP/1.1\r\nHost: a\r\nX-Big: " + std::string(20'000, 'b') + "\r\n\r\n", 431},
      {"a body over the limit", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1001\r\n\r\n", 413},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(test::sendRaw(host->httpPort(), item.bytes), item.status);
  }
  EXPECT_EQ(handled_, 0);
}

// Only "chunked" alone (its name in any case) frames a body; any other transfer coding
// would leave bytes of the body to be read as a request of their own, so it is refused and
// the connection ends: the request sent after it on the same connection is never served.
TEST_F(HttpHostTest, ATransferCodingOtherThanChunkedIsRefusedAndEndsTheConnection) {
  auto host = startHost(options());
  const std::string body = "5\r\nhello\r\n0\r\n\r\n";
  const std::string next = "GET /next HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
  struct Case {
    const char* codings;
    bool taken;
  };
  const Case cases[] = {
      {"Transfer-Encoding: chunked", true},
      {"Transfer-Encoding: Chunked", true},
      {"Transfer-Encoding: chunked, identity", false},
      {"Transfer-Encoding: xchunked", false},
      {"Transfer-Encoding: gzip", false},
      {"Transfer-Encoding: identity, chunked", false},
      {"Transfer-Encoding: gzip, chunked", false},
      {"Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked", false},
      {"Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked", false},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.codings);
    int before = handled_;
    test::RawConnection connection(host->httpPort());
    ASSERT_TRUE(
        connection.send("POST /te HTTP/1.1\r\nHost: a\r\n" + std::string(item.codings) + "\r\n\r\n" + body + next));
    std::string answers = connection.readToEnd();
    if (item.taken) {
      EXPECT_NE(answers.find("POST /te 5"), std::string::npos) << answers;
      EXPECT_NE(answers.find("GET /next 0"), std::string::npos) << answers;
      EXPECT_EQ(handled_, before + 2);
    } else {
      EXPECT_EQ(test::statusOf(answers), 400) << answers;
      EXPECT_NE(answers.find("Connection: close"), std::string::npos) << answers;
      EXPECT_EQ(answers.find("HTTP/1.1", 1), std::string::npos) << "one answer only: " << answers;
      EXPECT_EQ(handled_, before);
    }
  }
}

// A connection that falls silent is closed once its time-out has passed since its last
// request, however many requests it sent before; a head left half sent is closed at the
// read time-out.
TEST_F(HttpHostTest, ASilentConnectionIsClosedAtItsTimeOutAfterItsLastRequest) {
  auto quick = options();
  quick.keepAliveTimeout = std::chrono::milliseconds(1000);
  quick.readTimeout = std::chrono::milliseconds(1000);
  auto host = startHost(quick);
  test::RawConnection idle(host->httpPort());
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(idle.send("GET /again HTTP/1.1\r\nHost: a\r\n\r\n"));
    ASSERT_EQ(test::statusOf(idle.readHead()), 200);
    EXPECT_EQ(idle.readSome(12), "GET /again 0");
  }
  EXPECT_TRUE(idle.endedSilently());
  test::RawConnection halfSent(host->httpPort());
  ASSERT_TRUE(halfSent.send("GET /half HTTP/1.1\r\nHost: a\r\n"));
  EXPECT_TRUE(halfSent.endedSilently());
  EXPECT_EQ(handled_, 5);
}

// The write time-out bounds each piece written, not the whole answer: a reader that takes
// a long answer slowly but steadily gets all of it.
TEST_F(HttpHostTest, ALongAnswerToASlowSteadyReaderIsWrittenWhole) {
  auto slow = options();
  slow.writeTimeout = std::chrono::milliseconds(1000);
  const std::string big(16 * 1024 * 1024, 'z');
  HttpHost host(
      slow, [&big](HttpRequest, HttpHost::Responder respond) { respond(HttpResponse::text(200, big)); },
      [](const HttpRequest&) { return std::uint64_t{0}; });
  host.start();
  // A small receive buffer that does not grow: the answer cannot all wait in buffers.
  test::RawConnection connection(host.httpPort(), 64 * 1024);
  ASSERT_TRUE(connection.send("GET /big HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
  std::string head = connection.readHead();
  ASSERT_EQ(test::statusOf(head), 200);
  // 512 KiB every 100 ms: the answer takes seconds, each piece far less than a second.
  std::string received;
  for (std::string piece; received.size() < big.size(); received += piece) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    piece = connection.readSome(512 * 1024);
    if (piece.empty()) break;
  }
  EXPECT_EQ(received.size(), big.size());
}

TEST_F(HttpHostTest, HeadGetsTheHeadOfTheAnswerWithoutItsBody) {
  auto host = startHost(options());
  std::string url = "http://127.0.0.1:" + std::to_string(host->httpPort()) + "/file";
  auto response = send({"HEAD", url, {}, {}});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "");
  EXPECT_EQ(response.header("content-length"), std::to_string(std::string("HEAD /file 0").size()));
  EXPECT_EQ(response.header("x-content-type-options"), "nosniff");
  // The connection goes on serving whole answers after a HEAD.
  EXPECT_EQ(test::get(url).body, "GET /file 0");
}

TEST_F(HttpHostTest, AFailingHandlerAnswers500AndTheHostGoesOn) {
  HttpHost host(
      options(),
      [](HttpRequest request, HttpHost::Responder respond) {
        if (request.path == "/fail") throw std::runtime_error("broken");
        respond(HttpResponse::text(200, "fine"));
      },
      [](const HttpRequest&) { return std::uint64_t{0}; });
  host.start();
  std::string url = "http://127.0.0.1:" + std::to_string(host.httpPort());
  EXPECT_EQ(test::get(url + "/fail").status, 500);
  EXPECT_EQ(test::get(url + "/ok").body, "fine");
}

TEST_F(HttpHostTest, ServesTlsWithTheCipherList) {
  auto folder = std::filesystem::temp_directory_path() / ("webui_tls_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout " +
                        (folder / "key.pem").string() + " -out " + (folder / "cert.pem").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto tlsOptions = options();
  tlsOptions.httpPort = -1;
  tlsOptions.httpsAddress = "127.0.0.1";
  tlsOptions.httpsPort = 0;
  tlsOptions.certificateFile = (folder / "cert.pem").string();
  tlsOptions.privateKeyFile = (folder / "key.pem").string();
  tlsOptions.cipherList = "TLSv1.2+HIGH:!SSLv2";
  auto host = startHost(tlsOptions);
  std::string url = "https://127.0.0.1:" + std::to_string(host->httpsPort());
  test::TestResponse answer = test::get(url + "/s");
  EXPECT_EQ(answer.body, "GET /s 0");
  // Every answer over TLS, a refusal too, keeps the browser on TLS.
  test::TestResponse refusal = send({"POST", url + "/up", {}, std::string(1001, 'x')});
  EXPECT_EQ(refusal.status, 413);
  for (const auto& each : {answer, refusal})
    EXPECT_EQ(each.header("strict-transport-security"), "max-age=31536000; includeSubDomains");

  tlsOptions.cipherList = "NO-SUCH-CIPHER";
  HttpHost broken(
      tlsOptions, [](HttpRequest, HttpHost::Responder) {}, [](const HttpRequest&) { return 0; });
  EXPECT_THROW(broken.start(), std::runtime_error);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace webui
