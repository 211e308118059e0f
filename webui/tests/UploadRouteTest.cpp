#include "InputsTestApp.h"
#include "TestHttpClient.h"

#include <webui/WServer.h>

#include <gtest/gtest.h>
#include <boost/asio.hpp>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>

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
  void SetUp() override {
    std::ofstream(config_) << "<webui><max-request-size>64</max-request-size><num-threads>2</num-threads></webui>";
    server_ = std::make_unique<WServer>(
        "webui_tests",
        std::vector<std::string>{"--http-address=127.0.0.1", "--http-port=0", "--config=" + config_.string()});
    server_->addEntryPoint(EntryPointType::Application, &InputsTestApp::create, "/inputs");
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

}  // namespace
}  // namespace webui
