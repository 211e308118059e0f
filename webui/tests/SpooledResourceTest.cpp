// A global resource that takes its POST body as a file: the body reaches the handler through
// Http::Request::in() from a spool file that is gone after the request, dataReceived reports
// it, and a body over the resource's own limit is refused from its head. And the nested wait
// of a session for a given time, which runs posted work while it waits.

#include "TestHttpClient.h"

#include <webui/WApplication.h>
#include <webui/WResource.h>
#include <webui/WServer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>

namespace webui {
namespace {

class BodyEcho : public WResource {
 public:
  BodyEcho() {
    setSpooledBodyLimit(1024);
    dataReceived().connect([this](std::uint64_t bytes, std::uint64_t total) {
      std::lock_guard lock(mutex_);
      reported_ = std::to_string(bytes) + "/" + std::to_string(total);
    });
  }
  ~BodyEcho() override { beingDeleted(); }
  void handleRequest(const Http::Request& request, Http::Response& response) override {
    std::string body((std::istreambuf_iterator<char>(request.in())), std::istreambuf_iterator<char>());
    std::lock_guard lock(mutex_);
    calls_++;
    spool_ = request.spooledBodyPath();
    response.out() << body;
  }
  std::string reported() {
    std::lock_guard lock(mutex_);
    return reported_;
  }
  std::string spool() {
    std::lock_guard lock(mutex_);
    return spool_;
  }
  int calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::string reported_;
  std::string spool_;
  int calls_ = 0;
};

// True once the file is gone (the host drops a spool file right after the answer).
bool Disappears(const std::string& path) {
  for (int i = 0; i < 200 && std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !std::filesystem::exists(path);
}

class SpooledResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ =
        std::make_unique<WServer>("webui_tests", std::vector<std::string>{"--http-address=127.0.0.1", "--http-port=0"});
    server_->addResource(&echo_, "/echo");
    server_->addEntryPoint(EntryPointType::Application, [this](const WEnvironment& environment) {
      auto app = std::make_unique<WApplication>(environment);
      pageId_.set_value(app->sessionId());
      return app;
    });
    ASSERT_TRUE(server_->start());
    url_ = "http://127.0.0.1:" + std::to_string(server_->httpPort());
  }
  void TearDown() override { server_.reset(); }

  BodyEcho echo_;
  std::promise<std::string> pageId_;
  std::unique_ptr<WServer> server_;
  std::string url_;
};

TEST_F(SpooledResourceTest, TheBodyComesFromASpoolFileAndOneOverTheLimitIsRefusedUnread) {
  const std::string body = std::string("line\n") + std::string(1000, 'x') + std::string(3, '\0');
  test::TestResponse answer = test::send({"POST", url_ + "/echo", {}, body});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, body);
  EXPECT_EQ(echo_.reported(), "1008/1008");
  ASSERT_FALSE(echo_.spool().empty());
  EXPECT_TRUE(Disappears(echo_.spool())) << "the spool file goes with the request";

  test::TestResponse refused = test::send({"POST", url_ + "/echo", {}, std::string(1025, 'y')});
  EXPECT_EQ(refused.status, 413);
  EXPECT_EQ(echo_.calls(), 1);
}

TEST_F(SpooledResourceTest, ATimedWaitRunsPostedWorkAndEndsWhenTheTimeIsUp) {
  ASSERT_EQ(test::get(url_ + "/").status, 200);
  const std::string page = pageId_.get_future().get();
  std::promise<std::vector<std::string>> seen;
  server_->post(page, [&] {
    std::vector<std::string> order;
    WServer::instance()->schedule(std::chrono::milliseconds(50), page, [&order] { order.push_back("posted"); });
    WApplication::instance()->processEventsFor(std::chrono::milliseconds(400));
    order.push_back("after the wait");
    seen.set_value(order);
  });
  EXPECT_EQ(seen.get_future().get(), (std::vector<std::string>{"posted", "after the wait"}));
}

}  // namespace
}  // namespace webui
