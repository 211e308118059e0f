#include "InputsTestApp.h"
#include "TestHttpClient.h"

#include <webui/WResource.h>
#include <webui/WServer.h>

#include <gtest/gtest.h>
#include <boost/asio.hpp>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <thread>

namespace webui {
namespace {

using test::send;
using test::TestResponse;

std::string firstMatch(const std::string& text, const std::string& pattern) {
  std::smatch match;
  return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
}

// The inputs page on a free port with a 64 KiB request limit, loaded once per test.
class UploadRouteTest : public ::testing::Test {
 protected:
  virtual std::string settings() const { return "<max-request-size>64</max-request-size>"; }
  virtual void addResources(WServer&) {}
  void SetUp() override {
    std::ofstream(config_) << "<webui><num-threads>2</num-threads>" << settings() << "</webui>";
    server_ = std::make_unique<WServer>(
        "webui_tests",
        std::vector<std::string>{"--http-address=127.0.0.1", "--http-port=0", "--config=" + config_.string()});
    server_->addEntryPoint(EntryPointType::Application, &InputsTestApp::create, "/inputs");
    addResources(*server_);
    ASSERT_TRUE(server_->start());
    url_ = "http://127.0.0.1:" + std::to_string(server_->httpPort()) + "/";
    TestResponse page = test::get(url_ + "inputs");
    std::string setCookie = page.header("set-cookie");
    cookie_ = setCookie.substr(0, setCookie.find(';'));
    pageId_ = firstMatch(page.body, "<meta name=\"webui-page\" content=\"([^\"]*)\">");
    token_ = firstMatch(page.body, "<meta name=\"webui-token\" content=\"([^\"]*)\">");
    upload_ = firstMatch(page.body, "id=\"([a-z0-9]+)\"[^>]*data-name=\"upload\"");
    ASSERT_FALSE(upload_.empty());
  }
  void TearDown() override {
    server_.reset();
    std::filesystem::remove(config_);
  }
  std::vector<std::string> headers(const std::string& boundary) const {
    return {"Cookie: " + cookie_, "X-Webui-Page: " + pageId_, "X-Webui-Token: " + token_, "X-Webui-Ack: 0",
            "Content-Type: multipart/form-data; boundary=" + boundary};
  }
  static std::string part(const std::string& name, const std::string& content) {
    return "--b0\r\nContent-Disposition: form-data; name=\"data\"; filename=\"" + name +
           "\"\r\nContent-Type: text/plain\r\n\r\n" + content + "\r\n";
  }
  static std::string textField(const std::string& name, const std::string& value) {
    return "--b0\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  }
  // The head of an upload request written by hand, its body announced but not sent.
  std::string uploadHead(const std::string& length) const {
    std::string head = "POST /_up?w=" + upload_ + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& header : headers("b0")) head += header + "\r\n";
    return head + "Content-Length: " + length + "\r\n\r\n";
  }

  std::filesystem::path config_ =
      std::filesystem::temp_directory_path() / ("webui_upload_" + std::to_string(::getpid()) + ".xml");
  std::unique_ptr<WServer> server_;
  std::string url_, cookie_, pageId_, token_, upload_;
};

TEST_F(UploadRouteTest, FilesReachTheWidgetAndTheReplyIsTheBatch) {
  TestResponse reply = send(
      {"POST", url_ + "_up?w=" + upload_, headers("b0"), part("a.txt", "alpha") + part("b.txt", "beta") + "--b0--"});
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find("files 2 | a.txt (text/plain) = alpha in tmp | b.txt (text/plain) = beta in tmp"),
            std::string::npos);

  struct Case {
    const char* name;
    std::string query;
    std::string body;
    long status;
  };
  const Case cases[] = {
      {"no widget named", "", part("a.txt", "x") + "--b0--", 400},
      {"a widget that is no upload", "?w=w1", part("a.txt", "x") + "--b0--", 200},
      {"a malformed body", "?w=" + upload_, part("a.txt", "x"), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestResponse answer = send({"POST", url_ + "_up" + c.query, headers("b0"), c.body});
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body.find("| x"), std::string::npos);
  }
  EXPECT_EQ(
      send({"POST", url_ + "_up?w=" + upload_, headers("b0"), part("big", std::string(70 * 1024, 'x')) + "--b0--"})
          .status,
      413);
}

// Browsers send names and text as UTF-8; other bytes would reach the screens (and their
// databases) as broken text, so such an upload is refused and the widget gets nothing.
TEST_F(UploadRouteTest, NamesAndTextFieldsThatAreNotUtf8AreRefused) {
  struct Case {
    const char* name;
    std::string body;
    long status;
    std::string shown;
  };
  const Case cases[] = {
      {"a file name in Latin-1", part("caf\xE9.txt", "x") + "--b0--", 400, ""},
      {"a text field cut inside a character", textField("note", "caf\xC3") + part("a.txt", "x") + "--b0--", 400, ""},
      {"a field name that is no text", textField("n\xFF", "v") + part("a.txt", "x") + "--b0--", 400, ""},
      {"UTF-8 throughout", textField("note", "caf\xC3\xA9") + part("caf\xC3\xA9.txt", "x") + "--b0--", 200,
       "files 1 | caf\xC3\xA9.txt (text/plain) = x in tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestResponse answer = send({"POST", url_ + "_up?w=" + upload_, headers("b0"), c.body});
    EXPECT_EQ(answer.status, c.status);
    if (!c.shown.empty()) {
      EXPECT_NE(answer.body.find(c.shown), std::string::npos) << answer.body;
    }
  }
}

// A foreign sender is refused from the head: the answer comes although the body never does.
TEST_F(UploadRouteTest, AForeignUploadIsRefusedBeforeItsBodyIsRead) {
  namespace net = boost::asio;
  net::io_context io;
  net::ip::tcp::socket socket(io);
  socket.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server_->httpPort())});
  std::string head = "POST /_up?w=" + upload_ + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie_ +
                     "\r\nX-Webui-Page: " + pageId_ +
                     "\r\nX-Webui-Ack: 0\r\nContent-Type: multipart/form-data; boundary=b0"
                     "\r\nContent-Length: 60000\r\n\r\n";
  net::write(socket, net::buffer(head));
  std::string answer;
  auto started = std::chrono::steady_clock::now();
  boost::system::error_code error;
  std::array<char, 512> buffer{};
  while (answer.find("\r\n\r\n") == std::string::npos && !error) {
    std::size_t got = socket.read_some(net::buffer(buffer), error);
    answer.append(buffer.data(), got);
  }
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 403")) << answer;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// A global resource that takes its body as a file, as the scanning client's page intake
// does, and answers with the size and a hash of what it got.
class BodyMeasure : public WResource {
 public:
  explicit BodyMeasure(std::uint64_t limit) { setSpooledBodyLimit(limit); }
  ~BodyMeasure() override { beingDeleted(); }
  void handleRequest(const Http::Request& request, Http::Response& response) override {
    std::string body((std::istreambuf_iterator<char>(request.in())), std::istreambuf_iterator<char>());
    ++calls;
    response.out() << measure(body);
  }
  static std::string measure(const std::string& body) {
    return std::to_string(body.size()) + " " + std::to_string(std::hash<std::string>()(body));
  }
  std::atomic<int> calls{0};
};

// A body of that many bytes that is not all one byte, so that a lost or repeated piece shows.
std::string varied(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  return body;
}

// The default limits (128 MiB a request, 5 MiB an event body), a read time-out of 2 s, and
// the page intake at /intake with the request limit as its own.
class UploadLimitTest : public UploadRouteTest {
 protected:
  std::string settings() const override { return "<read-timeout>2</read-timeout>"; }
  void addResources(WServer& server) override {
    intake_ = std::make_unique<BodyMeasure>(server.configuration().maxRequestSize);
    server.addResource(intake_.get(), "/intake");
  }
  void TearDown() override {
    UploadRouteTest::TearDown();
    intake_.reset();
  }
  std::uint64_t limit() const { return server_->configuration().maxRequestSize; }
  // A multipart body of exactly total bytes holding one file; the file's size in fileSize.
  static std::string uploadOf(std::size_t total, std::size_t& fileSize) {
    const std::size_t overhead = (part("big.bin", "") + "--b0--").size();
    fileSize = total - overhead;
    return part("big.bin", varied(fileSize)) + "--b0--";
  }

  std::unique_ptr<BodyMeasure> intake_;
};

TEST_F(UploadLimitTest, BodiesOverAMebibyteAreTakenWholeUpToTheirRoutesLimit) {
  for (std::size_t total : {std::size_t{1024 * 1024 + 1}, std::size_t{20 * 1024 * 1024}}) {
    SCOPED_TRACE(total);
    std::size_t fileSize = 0;
    TestResponse uploaded = send({"POST", url_ + "_up?w=" + upload_, headers("b0"), uploadOf(total, fileSize)});
    EXPECT_EQ(uploaded.status, 200);
    EXPECT_NE(uploaded.body.find("files 1 | big.bin (text/plain) = " + std::to_string(fileSize) + " bytes in tmp"),
              std::string::npos);
    const std::string body = varied(total);
    TestResponse taken = send({"POST", url_ + "intake", {}, body});
    EXPECT_EQ(taken.status, 200);
    EXPECT_EQ(taken.body, BodyMeasure::measure(body));
  }
  // An event body is bound by max-formdata-size (5 MiB), not by a mebibyte either.
  std::vector<std::string> eventHeaders = headers("b0");
  eventHeaders.back() = "Content-Type: application/x-www-form-urlencoded";
  TestResponse event = send({"POST", url_ + "_ev", eventHeaders, "_s=sync&v.none=" + std::string(2 << 20, 'v')});
  EXPECT_EQ(event.status, 200);
}

// Refused from the head alone, with no byte of the body sent: the answer comes all the same.
TEST_F(UploadLimitTest, ABodyOverItsRoutesLimitIsRefusedBeforeItIsSent) {
  const std::string over = std::to_string(limit() + 1);
  std::string chunkOver;  // a chunk that alone passes the limit, in hex
  for (std::uint64_t rest = limit() + 1; rest > 0; rest /= 16) chunkOver.insert(chunkOver.begin(), "0123456789abcdef"[rest % 16]);
  std::vector<std::string> eventHeaders = headers("b0");
  eventHeaders.back() = "Content-Type: application/x-www-form-urlencoded";
  std::string eventHead = "POST /_ev HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const auto& header : eventHeaders) eventHead += header + "\r\n";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"an upload", uploadHead(over)},
      {"the page intake", "POST /intake HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + over + "\r\n\r\n"},
      {"a chunk over the intake's limit",
       "POST /intake HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" + chunkOver + "\r\n"},
      {"an event", eventHead + "Content-Length: " + std::to_string(server_->configuration().maxFormDataSize + 1) +
                       "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RawConnection connection(server_->httpPort());
    ASSERT_TRUE(connection.send(c.bytes));
    std::string head = connection.readHead();
    EXPECT_EQ(test::statusOf(head), 413) << head;
    EXPECT_NE(head.find("Connection: close"), std::string::npos) << head;
  }
  EXPECT_EQ(intake_->calls, 0);
  EXPECT_EQ(test::get(url_ + "inputs").status, 200) << "the server goes on";
}

// A browser goes on sending the body it announced, and reads the answer only after it: the
// refused body is read and dropped until then, so the refusal is not lost to a reset.
TEST_F(UploadLimitTest, ARefusedSenderThatGoesOnSendingStillGetsTheRefusal) {
  test::RawConnection connection(server_->httpPort());
  ASSERT_TRUE(connection.send(uploadHead(std::to_string(limit() + 1))));
  const std::string piece(64 * 1024, 'p');
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(connection.send(piece)) << "reset after " << i << " pieces";
  std::string head = connection.readHead();
  EXPECT_EQ(test::statusOf(head), 413) << head;
}

// Only silence ends a request: a body that arrives a piece at a time for four times the read
// time-out is taken whole, while a connection that stops sending mid-body is closed.
TEST_F(UploadLimitTest, ABodyThatKeepsArrivingIsTakenAndASilentConnectionIsClosed) {
  test::RawConnection silent(server_->httpPort());
  ASSERT_TRUE(silent.send("POST /intake HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2048\r\n\r\n" +
                          std::string(1024, 's')));

  const std::string body = varied(16 * 1024);
  test::RawConnection steady(server_->httpPort());
  ASSERT_TRUE(steady.send("POST /intake HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n"));
  for (std::size_t at = 0; at < body.size(); at += 1024) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(steady.send(body.substr(at, 1024))) << "cut after " << at << " bytes";
  }
  std::string answer = steady.readToEnd();
  EXPECT_EQ(test::statusOf(answer), 200) << answer;
  EXPECT_TRUE(answer.ends_with("\r\n\r\n" + BodyMeasure::measure(body))) << answer;

  EXPECT_TRUE(silent.endedSilently());
  EXPECT_EQ(intake_->calls, 1);
}

}  // namespace
}  // namespace webui
