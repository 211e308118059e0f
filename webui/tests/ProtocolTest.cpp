/*
 * Runs a real WServer on a loopback port for each test and speaks HTTP to it, checking the
 * statuses, headers and numbered batches by which a page and its server keep in step. A test
 * usually loads a page, picks its cookie, id, token and widget ids out of the answer, then posts
 * form bodies to _ev with those credentials and the number of the last batch received. Derived
 * fixtures change the docroot, deploy path or settings through virtual functions that the base
 * SetUp calls. Several tests count on the two HTTP threads and short time-outs configured there,
 * so changing them alters what those tests prove.
 */
#include "TestApplication.h"
#include "TestHttpClient.h"

#include <webui/WResource.h>
#include <webui/WServer.h>

#include <gtest/gtest.h>
#include <boost/asio.hpp>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <regex>
#include <thread>

namespace webui {
namespace {

using test::send;
using test::TestRequest;
using test::TestResponse;

// One loaded page of the test application, as the glue would hold it.
struct Page {
  // Holds the name and value without attributes, so it can follow "Cookie: " unchanged.
  std::string cookie;  // "webui_b=..."
  // Goes out as the X-Webui-Page header on events, as p on the push stream and as page in the
  // goodbye body.
  std::string id;
  std::string token;
  std::string html;
  // Searches the HTML saved at load time, so widgets added by later events are not found. The id
  // attribute must stand before data-name in the same tag, since the pattern cannot cross a ">":
  // id="w5" data-name="user" gives w5. No match gives an empty string, which would end up as an
  // empty _w in the event. The name goes into the pattern as it is, so it must hold no regex
  // characters.
  std::string widget(const std::string& name) const {
    std::smatch match;
    std::regex pattern("id=\"([a-z0-9]+)\"[^>]*data-name=\"" + name + "\"");
    return std::regex_search(html, match, pattern) ? match[1].str() : std::string();
  }
};

// Matches a tag written exactly as name, then content, then ">"; another attribute or order yields
// an empty string, the same as an empty content.
std::string meta(const std::string& html, const std::string& name) {
  std::smatch match;
  std::regex pattern("<meta name=\"" + name + "\" content=\"([^\"]*)\">");
  return std::regex_search(html, match, pattern) ? match[1].str() : std::string();
}

// The test application on a free port, with short time-outs and a small event limit.
class ProtocolTest : public ::testing::Test {
 protected:
  // The configuration must be on disk before the server is given its path, and the port can be
  // read back after start() has bound it.
  void SetUp() override {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // The form data limit of 4 is what the 5013-byte body of the oversize test exceeds, and the
    // two threads are what the busy-page and waiting-request tests count on.
    std::ofstream(config_) << "<webui><session-timeout>30</session-timeout><max-formdata-size>4</max-formdata-size>"
                              "<num-threads>2</num-threads>"
                           << settings() << "</webui>";
    // Port 0 lets the system choose a free port, so test processes can run side by side.
    std::vector<std::string> arguments{"--http-address=127.0.0.1", "--http-port=0", "--docroot=" + docroot(),
                                       "--config=" + config_.string(), "--deploy-path=" + deployPath()};
    server_ = std::make_unique<WServer>("webui_tests", arguments);
    server_->addEntryPoint(EntryPointType::Application, &TestApplication::create);
    // A failed assertion here skips the test body, but TearDown still runs and removes the
    // configuration file.
    ASSERT_TRUE(server_->start());
    root_ = "http://127.0.0.1:" + std::to_string(server_->httpPort());
    // Ends in a slash in both cases, so tests append route names directly: "/" gives root_ + "/"
    // and "/app" gives root_ + "/app/".
    url_ = root_ + (deployPath() == "/" ? "/" : deployPath() + "/");
  }
  virtual std::string deployPath() const { return "/"; }
  // Without the environment variable the docroot argument is empty; the tests that need the real
  // assets then skip themselves or leave out that check.
  virtual std::string docroot() const {
    const char* docroot = std::getenv("WEBUI_DOCROOT");
    return docroot ? docroot : "";
  }
  // Inserted as raw XML into the configuration. An override replaces this text as a whole, so it
  // has to bring its own bootstrap time-out if it needs one.
  virtual std::string settings() const { return "<bootstrap-timeout>0.4</bootstrap-timeout>"; }
  // The server goes first, while the files it was started with still exist.
  void TearDown() override {
    server_.reset();
    std::filesystem::remove(config_);
  }

  // Checks nothing itself: a refused load gives a Page with empty fields. The cookie is cut at the
  // first semicolon, so "webui_b=k; Path=/" becomes "webui_b=k"; with no semicolon the whole
  // header is kept.
  Page load() {
    TestResponse response = test::get(url_);
    Page page;
    std::string setCookie = response.header("set-cookie");
    page.cookie = setCookie.substr(0, setCookie.find(';'));
    page.html = response.body;
    page.id = meta(page.html, "webui-page");
    page.token = meta(page.html, "webui-token");
    return page;
  }

  // The ack is the number of the last batch the page claims to have received; 0 claims none, so
  // the server sends again what it has kept. Each entry begins with its header name, which lets a
  // test remove one by prefix.
  std::vector<std::string> headers(const Page& page, int ack = 0) {
    return {"Cookie: " + page.cookie, "X-Webui-Page: " + page.id, "X-Webui-Token: " + page.token,
            "X-Webui-Ack: " + std::to_string(ack), "Content-Type: application/x-www-form-urlencoded"};
  }

  TestResponse event(const Page& page, const std::string& body, int ack = 0) {
    return send({"POST", url_ + "_ev", headers(page, ack), body});
  }

  // The teardown is queued behind work already on the strand: ask until it is done.
  long statusOnceGone(const Page& page) {
    long status = 0;
    // At most 100 tries with 10 ms between them. If 410 never comes, the last status is returned,
    // so the caller's failure message shows what the server still answered.
    for (int i = 0; i < 100 && status != 410; ++i) {
      status = send({"POST", url_ + "_ev", headers(page, 0), "_s=keepAlive"}).status;
      if (status != 410) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
  }

  // The process id keeps parallel test processes apart; tests within one process reuse the path in
  // turn, as TearDown removes the file.
  std::filesystem::path config_ =
      std::filesystem::temp_directory_path() / ("webui_protocol_" + std::to_string(::getpid()) + ".xml");
  std::unique_ptr<WServer> server_;
  std::string root_;
  std::string url_;
};

// Each case changes one thing in an otherwise valid click, so the status can be put down to that
// change. The page must survive them all, because its real click at the end is expected to count
// as the first.
TEST_F(ProtocolTest, RefusesEventsThatAreNotThePagesOwn) {
  Page page = load();
  ASSERT_FALSE(page.id.empty());
  std::string click = "_s=click&_w=" + page.widget("count-button");
  // Takes the list by value and returns the changed copy, so calls can be nested: without() drops
  // a header, then with() appends its replacement.
  auto without = [](std::vector<std::string> list, const std::string& prefix) {
    std::erase_if(list, [&](const std::string& header) { return header.starts_with(prefix); });
    return list;
  };
  auto with = [](std::vector<std::string> list, const std::string& header) {
    list.push_back(header);
    return list;
  };
  // Has the form of a real id or key, so it is refused for not matching (403 or 410) and not with
  // the 400 that a malformed page id gets.
  std::string otherPage = "aaaaaaaaaaaaaaaaaaaaaaaaaa";
  struct Case {
    const char* name;
    std::vector<std::string> headers;
    std::string body;
    long status;
  };
  // The expected statuses fall into groups: 403 when the sender does not prove the page is its
  // own, 410 when the page does not exist, 400 when the request cannot be understood. The last two
  // are well-formed events of a valid page that reach no slot, so they are answered 200 and change
  // nothing.
  const std::vector<Case> cases{
      {"no cookie", without(headers(page), "Cookie"), click, 403},
      {"another browser's cookie", with(without(headers(page), "Cookie"), "Cookie: webui_b=" + otherPage), click, 403},
      {"no token", without(headers(page), "X-Webui-Token"), click, 403},
      {"wrong token", with(without(headers(page), "X-Webui-Token"), "X-Webui-Token: " + otherPage), click, 403},
      {"cross origin", with(headers(page), "Origin: http://evil.example"), click, 403},
      {"cross site fetch", with(headers(page), "Sec-Fetch-Site: cross-site"), click, 403},
      {"unknown page", with(without(headers(page), "X-Webui-Page"), "X-Webui-Page: " + otherPage), click, 410},
      {"malformed page id", with(without(headers(page), "X-Webui-Page"), "X-Webui-Page: ../x"), click, 400},
      {"no signal", headers(page), "_w=" + page.widget("count-button"), 400},
      {"no widget", headers(page), "_s=click", 400},
      {"ack not a number", with(without(headers(page), "X-Webui-Ack"), "X-Webui-Ack: x1"), click, 400},
      {"bad escape", headers(page), click + "&v.w1=%zz", 400},
      {"not a form body", with(without(headers(page), "Content-Type"), "Content-Type: text/plain"), click, 400},
      {"unknown widget", headers(page), "_s=click&_w=wzzzz", 200},
      {"unconnected signal", headers(page), "_s=dblclick&_w=" + page.widget("count-button"), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestResponse response = send({"POST", url_ + "_ev", c.headers, c.body});
    EXPECT_EQ(response.status, c.status);
    // The hx-refresh header makes htmx reload the whole page, which gives the browser a new page
    // in place of the one that is gone.
    if (c.status == 410) {
      EXPECT_EQ(response.header("hx-refresh"), "true");
    }
  }
  // None of them counted: the page's own click is the first.
  TestResponse response = event(page, click);
  EXPECT_EQ(response.status, 200);
  EXPECT_NE(response.body.find("count: 1"), std::string::npos);
  EXPECT_EQ(response.header("cache-control"), "no-store");
}

TEST_F(ProtocolTest, AppliesFormValuesBeforeTheSlotAndResendsUnacknowledgedBatches) {
  Page page = load();
  TestResponse first = event(page, "_s=click&_w=" + page.widget("count-button"));
  EXPECT_NE(first.body.find("data-seq=\"1\""), std::string::npos);
  // The reply to batch 1 was lost (ack still 0): it comes again before batch 2.
  std::string user = page.widget("user");
  // The click on submit carries the text of the user field in the same body. The slot can greet
  // "ana" only if that value was stored in the field before the click was delivered.
  TestResponse second = event(page, "_s=click&_w=" + page.widget("submit") + "&v." + user + "=ana", 0);
  std::size_t one = second.body.find("data-seq=\"1\"");
  std::size_t two = second.body.find("data-seq=\"2\"");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, two);
  EXPECT_GT(second.body.find("Bienvenido ana"), two);
  // Sign-in rotated the browser key and the page token: the old pair is refused.
  EXPECT_NE(second.header("set-cookie").find("webui_b="), std::string::npos);
  EXPECT_EQ(event(page, "_s=sync", 2).status, 403);
}

// Browsers send form values and URL parameters as UTF-8; any other bytes would reach widgets
// and databases as broken text, so the request is refused before it reaches the page.
TEST_F(ProtocolTest, FormValuesAndParametersThatAreNotUtf8AreRefused) {
  Page page = load();
  // Ends right after the equals sign, so each case appends just the bytes it wants to send as the
  // user name.
  const std::string signIn = "_s=click&_w=" + page.widget("submit") + "&v." + page.widget("user") + "=";
  struct Case {
    const char* name;
    std::string body;
  };
  // The surrogate case encodes U+D800 and the last range case U+110000, one past the highest code
  // point; both have the outer shape of UTF-8, so checking lead and continuation bytes alone would
  // let them through.
  const Case events[] = {
      {"bytes of no encoding", signIn + "%FF%FE"},   {"Latin-1", signIn + "Jos%E9"},
      {"an overlong slash", signIn + "%C0%AF"},      {"a surrogate", signIn + "%ED%A0%80"},
      {"a character cut short", signIn + "%E2%82"},  {"past U+10FFFF", signIn + "%F4%90%80%80"},
      {"another event parameter", "_s=sync&_k=%FF"}, {"a parameter's name", "_s=sync&v.%FF=1"},
  };
  for (const Case& item : events) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(event(page, item.body).status, 400);
  }
  // In this table body holds the path and query to append to url_, not an event body.
  const Case queries[] = {
      {"a page's parameter", "?x=%FF"},
      {"a page's internal path", "?_=/caf%E9"},
      {"the push stream's parameters", "_push?p=" + page.id + "&x=%C3"},
  };
  for (const Case& item : queries) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(test::get(url_ + item.body, {"Cookie: " + page.cookie}).status, 400);
  }
  // The same kind of parameter in proper UTF-8 is accepted, so the refusals above are due to the
  // bytes. The sign-in that follows also shows that none of the refused ones ran: a completed
  // sign-in would have replaced the cookie and token this page still uses.
  EXPECT_EQ(test::get(url_ + "?x=caf%C3%A9").status, 200);
  TestResponse welcomed = event(page, signIn + "Jos%C3%A9");
  EXPECT_EQ(welcomed.status, 200);
  EXPECT_NE(welcomed.body.find("Bienvenido Jos\xC3\xA9"), std::string::npos);
}

TEST_F(ProtocolTest, RefusesOversizedEventBodiesBeforeReadingThem) {
  Page page = load();
  // 13 characters of form syntax and 5000 of value. The small event after it shows that a 413
  // costs the page nothing.
  std::string big = "_s=sync&v.w1=" + std::string(5000, 'x');
  EXPECT_EQ(event(page, big).status, 413);
  EXPECT_EQ(event(page, "_s=sync").status, 200);
}

TEST_F(ProtocolTest, AnUnconfirmedPageExpiresAtTheBootstrapTimeout) {
  Page page = load();
  // Well past the 0.4 s bootstrap time-out, leaving the server time to notice the expiry. The
  // second page sleeps just as long after its first event and has to survive, as it is then
  // measured against the 30 s session time-out.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  TestResponse response = event(page, "_s=sync");
  EXPECT_EQ(response.status, 410);
  EXPECT_EQ(response.header("hx-refresh"), "true");

  Page live = load();
  EXPECT_EQ(event(live, "_s=sync").status, 200);  // confirmed: the session timeout applies now
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(event(live, "_s=sync").status, 200);
}

TEST_F(ProtocolTest, AThrowingHandlerIsShownInItsPageAndTheSessionGoesOn) {
  Page page = load();
  TestResponse failed = event(page, "_s=click&_w=" + page.widget("fail"));
  // The failure travels as a command inside a normal batch, hence status 200. Quotes appear in the
  // body as &quot;, so the search text is written in that form here and in the other tests that
  // look for commands.
  EXPECT_EQ(failed.status, 200);
  EXPECT_NE(failed.body.find("[&quot;error&quot;,&quot;the handler failed&quot;]"), std::string::npos);
  EXPECT_NE(event(page, "_s=click&_w=" + page.widget("count-button"), 1).body.find("count: 1"), std::string::npos);
}

TEST_F(ProtocolTest, QuitSendsItsLastBatchAndEndsThePage) {
  Page page = load();
  TestResponse last = event(page, "_s=click&_w=" + page.widget("quit"));
  EXPECT_NE(last.body.find("[&quot;quit&quot;,&quot;bye&quot;]"), std::string::npos);
  EXPECT_EQ(statusOnceGone(page), 410);
}

TEST_F(ProtocolTest, TheGoodbyeBeaconEndsOnlyThePageItProves) {
  Page page = load();
  // A browser's sendBeacon with a string sends text/plain and cannot set headers of its own, so
  // the page id and token travel in the body instead of the X-Webui headers.
  std::vector<std::string> cookie{"Cookie: " + page.cookie, "Content-Type: text/plain;charset=UTF-8"};
  EXPECT_EQ(send({"POST", url_ + "_bye", cookie, "page=" + page.id + "&token=aaaaaaaaaaaaaaaaaaaaaaaaaa"}).status, 403);
  // The refused goodbye must leave the page alive, otherwise the 204 below would prove nothing.
  EXPECT_EQ(event(page, "_s=sync").status, 200);
  EXPECT_EQ(send({"POST", url_ + "_bye", cookie, "page=" + page.id + "&token=" + page.token}).status, 204);
  EXPECT_EQ(statusOnceGone(page), 410);
}

TEST_F(ProtocolTest, PostRunsOnTheSessionOrTheFallbackWhenItIsGone) {
  Page page = load();
  std::atomic<bool> ran{false};
  std::atomic<bool> hadApplication{false};
  // The function runs on a server thread with the page's application as the current instance. The
  // title it sets waits in the page until the next event collects it, as no push stream is open.
  server_->post(page.id, [&] {
    hadApplication = WApplication::instance() != nullptr;
    WApplication::instance()->setTitle("posted");
    ran = true;
  });
  // Waits at most about a second; ran is set last, so once it is seen the title has been changed.
  for (int i = 0; i < 200 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(hadApplication);
  EXPECT_NE(event(page, "_s=sync").body.find("[&quot;title&quot;,&quot;posted&quot;]"), std::string::npos);

  // A plain bool read straight after post() is enough because the fallback is expected to run on
  // the calling thread before post() returns. The last check makes sure that no application stays
  // current on this thread.
  bool fellBack = false;
  server_->post(
      "aaaaaaaaaaaaaaaaaaaaaaaaaa", [] { FAIL() << "ran for a missing session"; }, [&] { fellBack = true; });
  EXPECT_TRUE(fellBack);
  EXPECT_EQ(WApplication::instance(), nullptr);
}

// Stops the server from inside a request it is serving, so stop() is called on a thread that a
// full shutdown would otherwise wait for.
class StopResource : public WResource {
 public:
  void handleRequest(const Http::Request&, Http::Response& response) override {
    WServer::instance()->stop();
    response.out() << "stopping";
  }
};

// Opens the push stream and reads it until want appears, the server closes it or 3 s pass.
std::string readPush(int port, const Page& page, const std::string& lastEventId, const std::string& want) {
  namespace net = boost::asio;
  // A raw socket is used because the stream stays open: the test has to look at what has arrived
  // without waiting for the response to end. The returned text includes the status line and
  // headers, and the fixed "/_push" path fits a server deployed at "/".
  net::io_context io;
  net::ip::tcp::socket socket(io);
  socket.connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  // Makes recv() give up after 200 ms of silence, so the loop can look at its 3 s deadline again;
  // without it a quiet stream would block the test for good.
  timeval wait{0, 200'000};
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::string request = "GET /_push?p=" + page.id + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + page.cookie + "\r\n" +
                        (lastEventId.empty() ? "" : "Last-Event-ID: " + lastEventId + "\r\n") + "\r\n";
  net::write(socket, net::buffer(request));
  std::string text;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  // An empty want never counts as found, so the stream is then read until it closes or the
  // deadline passes.
  while (std::chrono::steady_clock::now() < until && (want.empty() || text.find(want) == std::string::npos)) {
    char buffer[4096];
    ssize_t got = ::recv(socket.native_handle(), buffer, sizeof buffer, 0);
    // Zero means the server closed the connection. A negative result, such as the receive
    // time-out, is ignored and the loop tries again.
    if (got == 0) break;
    if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

TEST_F(ProtocolTest, ThePushStreamOpensOnlyWithUpdatesEnabledAndReplaysAfterLastEventId) {
  Page page = load();
  ASSERT_EQ(event(page, "_s=sync").status, 200);  // a live page, past the bootstrap time-out
  int port = server_->httpPort();
  // Updates off: no stream, and an answer that stops the browser from asking again.
  EXPECT_EQ(readPush(port, page, "", "204").substr(0, 12), "HTTP/1.1 204");
  // Right page id, wrong browser cookie. The status line is compared by its first 12 characters,
  // exactly the length of "HTTP/1.1 403".
  EXPECT_EQ(readPush(port, Page{"webui_b=someoneelse", page.id, "", ""}, "", "403").substr(0, 12), "HTTP/1.1 403");

  TestResponse reply = event(page, "_s=click&_w=" + page.widget("push-later"));
  ASSERT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find("push-on"), std::string::npos);
  // Batch 1 went with the reply; batch 2 comes from another thread while no stream is open.
  std::string stream = readPush(port, page, "", "from another thread");
  // The batch number doubles as the event id of the stream, which is what lets a browser's
  // Last-Event-ID say where to resume.
  EXPECT_NE(stream.find("id: 2\ndata: "), std::string::npos);
  EXPECT_EQ(stream.find("id: 1\n"), std::string::npos);
  // A reconnect after a lost message gets what came after its last id again.
  std::string replay = readPush(port, page, "1", "from another thread");
  EXPECT_NE(replay.find("id: 2\n"), std::string::npos);
  EXPECT_EQ(replay.find("id: 1\n"), std::string::npos);
  // Last id 0 asks for everything since the start. Batch 1 already went out with the click's
  // reply, but no request has acknowledged it, so the server still holds it and sends it again.
  std::string fromStart = readPush(port, page, "0", "id: 2");
  EXPECT_NE(fromStart.find("id: 1\n"), std::string::npos);
}

TEST_F(ProtocolTest, StopFromOneOfItsOwnThreadsDoesNotWaitForItself) {
  StopResource resource;
  server_->addResource(&resource, "/closeserver");
  Page page = load();
  test::get(url_ + "closeserver");
  // Polls for at most about 5 s, since the shutdown finishes on its own time after the request
  // that asked for it.
  for (int i = 0; i < 500 && server_->isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(server_->isRunning());
  EXPECT_EQ(WServer::waitForShutdown(), 0);  // a stopped server ends the wait
}

// Holds its requests until released; served on threads of its own.
class WaitingResource : public WResource {
 public:
  WaitingResource() { setServedOnOwnThread(true); }
  // Reports its arrival, then blocks its thread. Waiting gives up the mutex, so several requests
  // can be held at once; released_ stays true, so a request that comes after release() passes
  // straight through.
  void handleRequest(const Http::Request&, Http::Response& response) override {
    std::unique_lock lock(mutex_);
    ++waiting_;
    // One condition variable serves both the test in waitFor() and the held requests, so all are
    // woken and each checks its own condition; waking just one could pick the wrong waiter.
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    response.out() << "done";
  }
  // Returns after 10 s even if the count was not reached, and reports nothing. waiting_ counts
  // arrivals and is never lowered, so it does not tell how many are held now.
  void waitFor(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= count; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool released_ = false;
};

class PlainResource : public WResource {
 public:
  void handleRequest(const Http::Request&, Http::Response& response) override { response.out() << "plain"; }
};

TEST_F(ProtocolTest, WaitingRequestsOnTheirOwnThreadsLeaveTheHttpThreadsFree) {
  // If these requests were served on the HTTP threads, two would occupy both, the third could not
  // start and the plain request would hang. That request must therefore be made before release().
  WaitingResource waiting;
  PlainResource plain;
  server_->addResource(&waiting, "/wait");
  server_->addResource(&plain, "/plain");
  // More waiting requests than the server has HTTP threads (2).
  std::vector<std::future<TestResponse>> answers;
  // The async policy gives each request a client thread of its own; a deferred one would not be
  // sent until get().
  for (int i = 0; i < 3; ++i)
    answers.push_back(std::async(std::launch::async, [&] { return test::get(url_ + "wait"); }));
  waiting.waitFor(3);
  EXPECT_EQ(test::get(url_ + "plain").body, "plain");
  waiting.release();
  for (auto& answer : answers) EXPECT_EQ(answer.get().body, "done");
}

// A request answered at the moment the server stops still gets its answer: the stop waits
// for request threads about to answer and for answers not yet written, within bounds.
TEST_F(ProtocolTest, AnAnswerGivenAsTheServerStopsIsStillWritten) {
  // The outcome depends on how the answer and the stop interleave, so the race is run 20 times,
  // each with a new server beside the fixture's own.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    WaitingResource waiting;
    std::future<TestResponse> answer;  // before the server: a cut connection ends with it
    WServer server("webui_tests", {"--http-address=127.0.0.1", "--http-port=0", "--config=" + config_.string()});
    server.addResource(&waiting, "/wait");
    ASSERT_TRUE(server.start());
    const std::string url = "http://127.0.0.1:" + std::to_string(server.httpPort()) + "/wait";
    answer = std::async(std::launch::async, [&] { return test::get(url); });
    // The request must already be inside the handler; otherwise the stop could come before it was
    // accepted and no answer would be due.
    waiting.waitFor(1);
    waiting.release();
    server.stop();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "no answer";
    EXPECT_EQ(answer.get().body, "done");
  }
}

// Here stop() runs on a thread that belongs to the request, not on an HTTP thread, so its wait for
// request threads has to leave out the one that called it.
TEST_F(ProtocolTest, StopFromARequestOnItsOwnThreadDoesNotWaitForItself) {
  StopResource resource;
  resource.setServedOnOwnThread(true);
  server_->addResource(&resource, "/closeserver");
  test::get(url_ + "closeserver");
  for (int i = 0; i < 500 && server_->isRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(server_->isRunning());
}

TEST_F(ProtocolTest, StartsOnceAndReportsAPortInUse) {
  // Starting a running server is answered with false, while a port that cannot be bound throws
  // from start() and an unusable port value already throws from the constructor.
  EXPECT_FALSE(server_->start());
  WServer second("webui_tests", {"--http-address=127.0.0.1", "--http-port=" + std::to_string(server_->httpPort())});
  EXPECT_THROW(second.start(), WServer::Exception);
  EXPECT_FALSE(second.isRunning());
  EXPECT_THROW(WServer("webui_tests", {"--http-port=none"}), WServer::Exception);
}

TEST_F(ProtocolTest, ARedirectAtConstructionAnswers302AndEndsThePage) {
  TestResponse response = test::get(url_ + "?goto=https://capture.example:443");
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.header("location"), "https://capture.example:443");
}

TEST_F(ProtocolTest, ServesDocrootFilesAndNoPathOutsideIt) {
  if (!std::getenv("WEBUI_DOCROOT")) GTEST_SKIP() << "WEBUI_DOCROOT not set";
  TestResponse glue = test::get(url_ + "static/webui.js");
  EXPECT_EQ(glue.status, 200);
  EXPECT_EQ(glue.header("content-type"), "text/javascript; charset=utf-8");
  // Sending the ETag back must give 304, which shows that the tag stays the same between requests
  // for an unchanged file.
  EXPECT_EQ(test::get(url_ + "static/webui.js", {"If-None-Match: " + glue.header("etag")}).status, 304);
  TestResponse escape = test::get(url_ + "static/../../CMakeCache.txt");
  EXPECT_EQ(escape.body.find("CMAKE"), std::string::npos);
}

TEST_F(ProtocolTest, HeadIsAnsweredWhereGetIsAndOtherMethodsGet405) {
  if (!std::getenv("WEBUI_DOCROOT")) GTEST_SKIP() << "WEBUI_DOCROOT not set";
  TestResponse glue = test::get(url_ + "static/webui.js");
  TestResponse glueHead = send({"HEAD", url_ + "static/webui.js", {}, {}});
  EXPECT_EQ(glueHead.status, 200);
  EXPECT_EQ(glueHead.body, "");
  EXPECT_EQ(glueHead.header("content-length"), std::to_string(glue.body.size()));
  EXPECT_EQ(glueHead.header("etag"), glue.header("etag"));

  // A page's HEAD tells the length its GET has; its page ends at once and sets no cookie.
  TestResponse pageGet = test::get(url_);
  TestResponse pageHead = send({"HEAD", url_, {}, {}});
  EXPECT_EQ(pageHead.status, 200);
  EXPECT_EQ(pageHead.header("content-type"), "text/html; charset=utf-8");
  // The two requests render two different pages, so the lengths agree only if what differs between
  // pages, such as id and token, has a fixed width.
  EXPECT_EQ(pageHead.header("content-length"), std::to_string(pageGet.body.size()));
  EXPECT_EQ(pageHead.body, "");
  EXPECT_EQ(pageHead.header("set-cookie"), "");

  struct Case {
    const char* method;
    std::string path;
    long status;
    std::string allow;
  };
  // The requests carry no cookie, page id or token, and still get 405: the method is judged before
  // the credentials or the page. DELETE on _push with an unknown page shows the same, as a GET
  // there gives 404.
  const Case cases[] = {
      {"POST", "static/webui.js", 405, "GET, HEAD"},
      {"PUT", "", 405, "GET, HEAD"},
      {"DELETE", "_push?p=x", 405, "GET, HEAD"},
      {"GET", "_ev", 405, "POST"},
      {"HEAD", "_up", 405, "POST"},
      {"PUT", "_bye", 405, "POST"},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(std::string(item.method) + " /" + item.path);
    TestResponse response = send({item.method, url_ + item.path, {}, {}});
    EXPECT_EQ(response.status, item.status);
    EXPECT_EQ(response.header("allow"), item.allow);
  }
}

// Work of the page's own keeps it busy: an event that comes meanwhile waits on no I/O
// thread (other requests are answered), then runs after that work, and its answer carries
// both changes in their order.
TEST_F(ProtocolTest, AnEventForABusyPageRunsAfterTheWorkBeforeItAndHoldsNoIoThread) {
  Page page = load();
  // started tells the test that the work is running on the page; release holds it there. The
  // future is shared so that the posted function can keep a copy of its own.
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server_->post(page.id, [&started, released] {
    started.set_value();
    released.wait();
    WApplication::instance()->setTitle("posted");
  });
  // The click must be sent after the work has begun, or it could run first and the order checked
  // below would be reversed.
  started.get_future().wait();
  auto reply =
      std::async(std::launch::async, [&] { return event(page, "_s=click&_w=" + page.widget("count-button")); });
  // Both I/O threads answer while the page is busy (connections go to them in turn).
  for (int i = 0; i < 4; ++i) EXPECT_EQ(test::get(url_ + "_push?p=x").status, 404);
  // A wait of zero just asks whether the reply is there. It must not be, since the work ahead of
  // it has not been released.
  EXPECT_EQ(reply.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  release.set_value();
  TestResponse answer = reply.get();
  EXPECT_EQ(answer.status, 200);
  std::size_t title = answer.body.find("[&quot;title&quot;,&quot;posted&quot;]");
  std::size_t count = answer.body.find("count: 1");
  ASSERT_NE(title, std::string::npos);
  ASSERT_NE(count, std::string::npos);
  EXPECT_LT(title, count);
  // Free again: the next event runs at once, after the first.
  EXPECT_NE(event(page, "_s=click&_w=" + page.widget("count-button"), 2).body.find("count: 2"), std::string::npos);
}

// A docroot that holds files named like the session routes: the routes answer, every other
// file is served.
class RouteFilesTest : public ProtocolTest {
 protected:
  // The files have to exist before the base SetUp starts the server on this folder. Each one's
  // text begins with "file ", the mark by which the test recognises that a file was served in
  // place of a route.
  void SetUp() override {
    std::filesystem::create_directories(folder_ / "_res" / "x" / "y" / "z");
    for (const char* name : {"_ev", "_bye", "_up", "_push", "_res/x/y/z/n", "plain.txt"})
      std::ofstream(folder_ / name) << "file " << name;
    ProtocolTest::SetUp();
  }
  // Stops the server before deleting the folder it serves from.
  void TearDown() override {
    ProtocolTest::TearDown();
    std::filesystem::remove_all(folder_);
  }
  std::string docroot() const override { return folder_.string(); }

  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("webui_route_files_" + std::to_string(::getpid()));
};

TEST_F(RouteFilesTest, SessionRoutesAnswerWhateverTheDocrootHoldsAndItsOtherFilesAreServed) {
  TestResponse plain = test::get(url_ + "plain.txt");
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body, "file plain.txt");
  Page page = load();
  EXPECT_NE(event(page, "_s=click&_w=" + page.widget("count-button")).body.find("count: 1"), std::string::npos);
  struct Case {
    const char* method;
    std::string path;
    long status;
  };
  const Case cases[] = {
      {"GET", "_ev", 405},  {"POST", "_ev", 410},  // no such page
      {"GET", "_bye", 405}, {"GET", "_up", 405},  {"GET", "_push?p=x", 404}, {"GET", "_res/x/y/z/n", 404},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(std::string(item.method) + " /" + item.path);
    // No cookie is sent. The POST to _ev passes the method check and gets 410 for its unknown
    // page, while the GETs on the event, goodbye and upload routes stop at 405.
    TestResponse response = send({item.method,
                                  url_ + item.path,
                                  {"X-Webui-Page: aaaaaaaaaaaaaaaaaaaaaaaaaa", "X-Webui-Ack: 0",
                                   "Content-Type: application/x-www-form-urlencoded"},
                                  item.method == std::string("POST") ? "_s=sync" : ""});
    EXPECT_EQ(response.status, item.status);
    EXPECT_EQ(response.body.find("file "), std::string::npos);
  }
}

class DeployPathTest : public ProtocolTest {
 protected:
  std::string deployPath() const override { return "/app"; }
};

TEST_F(DeployPathTest, PagesEventsAndAssetsLiveUnderTheDeployPath) {
  Page page = load();
  EXPECT_NE(page.html.find("hx-post=\"/app/_ev\""), std::string::npos);
  EXPECT_NE(page.html.find("<script src=\"/app/static/webui.js\">"), std::string::npos);
  // The link's href carries the deploy path for the browser, while data-path keeps the path as the
  // application knows it, without "/app".
  EXPECT_NE(page.html.find("href=\"/app/a\" data-path=\"/a\""), std::string::npos);
  EXPECT_NE(page.cookie.find("webui_b="), std::string::npos);
  EXPECT_NE(event(page, "_s=click&_w=" + page.widget("count-button")).body.find("count: 1"), std::string::npos);
  if (std::getenv("WEBUI_DOCROOT")) {
    EXPECT_EQ(test::get(url_ + "static/webui.js").status, 200);
  }
  // Outside the deploy path there is no page at all, not even at the server's root.
  EXPECT_EQ(test::get(root_ + "/").status, 404);
}

}  // namespace
}  // namespace webui

namespace webui {
namespace {

// A server that admits three unconfirmed pages per address, each for a second.
class FloodTest : public ProtocolTest {
 protected:
  // Replaces the base's 0.4 s with one second, long enough to fill the three places before the
  // first page expires.
  std::string settings() const override {
    return "<bootstrap-timeout>1</bootstrap-timeout><max-unconfirmed-per-address>3</max-unconfirmed-per-address>";
  }
  // The answer's cookie and id are not used for any event, so a page loaded this way stays
  // unconfirmed and keeps its place until it expires.
  TestResponse loadFrom(const std::string& address) { return test::sendFrom(address, {"GET", url_, {}, {}}); }
};

TEST_F(FloodTest, AnAddressOverItsLimitGets503WhileOtherAddressesAndLivePagesGoOn) {
  // This page and the two after it fill the limit of three, so the fourth request is refused.
  // Confirming this one later frees a single place: one load succeeds and the next gets 503 again.
  Page first = load();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(loadFrom("127.0.0.1").status, 200);
  TestResponse refused = loadFrom("127.0.0.1");
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.header("retry-after"), "1");
  EXPECT_EQ(loadFrom("127.0.0.2").status, 200);

  // Confirmed pages are counted apart: the first one's event frees a place for its address.
  EXPECT_EQ(event(first, "_s=sync").status, 200);
  EXPECT_EQ(loadFrom("127.0.0.1").status, 200);
  EXPECT_EQ(loadFrom("127.0.0.1").status, 503);
  EXPECT_EQ(event(first, "_s=sync", 1).status, 200);
}

TEST_F(FloodTest, ABrowsersRequestForAMissingImageScriptOrStyleIsNotFoundAndTakesNoPlace) {
  // The Sec-Fetch-Dest header decides, not the file extension: "icons/none.png" asked for as an
  // image is 404, while "a/b.png" asked for as a document gets a page.
  for (const char* kind : {"image", "script", "style", "font"}) {
    SCOPED_TRACE(kind);
    TestResponse missing =
        test::sendFrom("127.0.0.1", {"GET", url_ + "icons/none.png", {std::string("Sec-Fetch-Dest: ") + kind}, {}});
    EXPECT_EQ(missing.status, 404);
  }
  // The address still has all its places; a document under any path is a page.
  for (int i = 0; i < 2; ++i) ASSERT_EQ(loadFrom("127.0.0.1").status, 200);
  EXPECT_EQ(test::sendFrom("127.0.0.1", {"GET", url_ + "a/b.png", {"Sec-Fetch-Dest: document"}, {}}).status, 200);
  EXPECT_EQ(loadFrom("127.0.0.1").status, 503);
}

TEST_F(FloodTest, UnconfirmedPagesExpireAndTheirAddressGetsPagesAgain) {
  Page waiting = load();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(loadFrom("127.0.0.1").status, 200);
  ASSERT_EQ(loadFrom("127.0.0.1").status, 503);
  // Asks (bounded) until the reaper has taken the first page, without confirming it.
  long pushStatus = 0;
  // Asks on the push route because an event would confirm the page and stop it from expiring. The
  // 100 tries of 100 ms allow about 10 s for a time-out of one second.
  for (int i = 0; i < 100 && pushStatus != 404; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pushStatus = send({"GET", url_ + "_push?p=" + waiting.id, {"Cookie: " + waiting.cookie}, {}}).status;
  }
  EXPECT_EQ(pushStatus, 404);
  EXPECT_EQ(event(waiting, "_s=sync").status, 410);
  // Its place is given back when its teardown has run.
  long status = 503;
  // The page can be unknown to requests a moment before its place is free, so a 503 is retried for
  // about a second; any other status ends the loop and is checked below.
  for (int i = 0; i < 100 && status == 503; ++i) {
    status = loadFrom("127.0.0.1").status;
    if (status == 503) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace webui
