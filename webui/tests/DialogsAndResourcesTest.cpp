/*
 * Tests blocking dialogs, event filtering and downloadable resources in two settings. The dialog
 * and event tests drive a session directly: work is posted to its strand, and the test thread
 * waits on futures for results. The resource tests start a real server on a loopback port, load a
 * page, pick ids and links out of its HTML, and then send requests with that page's cookie and
 * token. Waiting dialogs run nested loops on the strand, so the order in which work is posted, and
 * the thread that waits for it, decide whether a test finishes.
 */
#include "TestHttpClient.h"

#include <webui/WAnchor.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WDialog.h>
#include <webui/WException.h>
#include <webui/WFileResource.h>
#include <webui/WMemoryResource.h>
#include <webui/WPushButton.h>
#include <webui/WServer.h>
#include <webui/WText.h>
#include <webui/WTimer.h>
#include <webui/web/EventDispatcher.h>
#include <webui/web/Session.h>
#include <webui/web/TimerWidget.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <thread>

namespace webui {
namespace {

using ::testing::HasSubstr;

// A session with a bare application, driven on its strand without HTTP.
class StrandFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shared future lets end() wait more than once, as happens when a test ends the session
    // itself and TearDown does so again. The promise can be set only once, so the callback must
    // run a single time.
    gone_ = dead_.get_future().share();
    session_->onDead([this](Session&) { dead_.set_value(); });
    // No application exists yet, so onStrand calls this function directly rather than through
    // runWork.
    onStrand([this] { session_->construct([] { return std::make_unique<WApplication>(WEnvironment()); }); });
  }
  void TearDown() override { end(); }
  void end() {
    // Waiting for the end keeps the fixture alive until the callback has run, since that callback
    // sets a promise held in this object.
    session_->expire();
    gone_.wait();
  }
  // Runs fn as session work and waits for it.
  void onStrand(std::function<void()> fn) {
    // The posted work refers to locals of this call, so the wait below is what keeps them valid.
    // Do not call a dialog's exec() through here: the test thread would wait for it and could not
    // post the click that closes it.
    std::promise<void> done;
    ASSERT_TRUE(session_->post([&] {
      WApplication* app = session_->application();
      if (app)
        app->runWork(fn);
      else
        fn();
      done.set_value();
    }));
    done.get_future().wait();
  }
  WApplication* app() { return session_->application(); }

  std::shared_ptr<Session> session_ = std::make_shared<Session>("key");
  std::promise<void> dead_;
  std::shared_future<void> gone_;
};

using ExecTest = StrandFixture;

TEST_F(ExecTest, NestingIsCappedAndTheSessionEndWakesEveryWaitingExecWithRejected) {
  std::vector<DialogCode> results;
  std::promise<std::string> refused;
  // Each item opens a dialog; it runs inside the previous item's exec() loop.
  for (std::size_t i = 0; i <= WApplication::kMaxNesting; ++i) {
    // Posted without waiting, as an accepted item returns only when its dialog closes. The loop
    // posts one item more than the cap: with a cap of 8, eight dialogs wait and the ninth is
    // refused.
    ASSERT_TRUE(session_->post([&] {
      session_->application()->runWork([&] {
        WDialog dialog("nested");
        try {
          DialogCode code = dialog.exec();
          // Reached only once the loop inside exec() has ended, so nothing is added while the
          // dialogs still wait.
          results.push_back(code);
        } catch (const WException& error) {
          refused.set_value(error.what());
        }
      });
    }));
  }
  auto message = refused.get_future();
  // A limited wait turns a refusal that never comes into a failure instead of a hang.
  ASSERT_EQ(message.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_THAT(message.get(), HasSubstr("at most 8"));
  // Ending the session here unwinds the waiting items, which write to locals of this test, before
  // the results are read and those locals go away.
  end();
  ASSERT_EQ(results.size(), WApplication::kMaxNesting);
  for (DialogCode code : results) EXPECT_EQ(code, DialogCode::Rejected);
}

TEST_F(ExecTest, ExecReturnsTheCodeOfTheClickThatClosedIt) {
  std::promise<std::string> okId;
  std::promise<DialogCode> result;
  ASSERT_TRUE(session_->post([&] {
    session_->application()->runWork([&] {
      WDialog dialog("question");
      auto* ok = dialog.footer()->addNew<WPushButton>("ok");
      ok->clicked().connect([&dialog] { dialog.accept(); });
      // The id is handed over before exec() blocks, so the test thread can send its click while
      // the dialog waits.
      okId.set_value(ok->id());
      result.set_value(dialog.exec());
    });
  }));
  // The click arrives as later work on the same strand, inside exec()'s loop.
  std::string id = okId.get_future().get();
  // Posted directly so that the test thread goes on to its limited wait for the dialog's code.
  ASSERT_TRUE(session_->post([&, id] { EventDispatcher::process(*app(), {{"_w", id}, {"_s", "click"}}, 0); }));
  auto code = result.get_future();
  ASSERT_EQ(code.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(code.get(), DialogCode::Accepted);
}

using ExposureTest = StrandFixture;

TEST_F(ExposureTest, EventsOutsideTheTopmostModalAndStaleTimerTicksAreDropped) {
  int outsideClicks = 0, insideClicks = 0, ticks = 0;
  std::unique_ptr<WDialog> dialog;
  std::unique_ptr<WTimer> timer;
  std::string outside, inside, timerId, current, old;
  onStrand([&] {
    auto* button = app()->root()->addNew<WPushButton>("outside");
    button->clicked().connect([&] { ++outsideClicks; });
    dialog = std::make_unique<WDialog>("modal");
    auto* ok = dialog->contents()->addNew<WPushButton>("inside");
    ok->clicked().connect([&] { ++insideClicks; });
    dialog->show();
    timer = std::make_unique<WTimer>();
    timer->setInterval(std::chrono::milliseconds(100));
    timer->timeout().connect([&] { ++ticks; });
    timer->start();
    auto* widget = dynamic_cast<TimerWidget*>(app()->timerRoot()->children().front().get());
    // The generation is read while the timer runs and again after the restart, which gives one
    // stale and one current number to send with a tick.
    old = std::to_string(widget->generation());
    timer->start();  // restarted: ticks armed before are stale
    current = std::to_string(widget->generation());
    outside = button->id();
    inside = ok->id();
    timerId = widget->id();
  });
  struct Case {
    const char* name;
    ParameterList parameters;
    int* counter;
    int expected;
  };
  // The counters add up over the rows, so their order matters: the current tick raises the count
  // to 1, and the older one must leave it there. The timer still ticks under the modal dialog,
  // although a click outside the dialog is dropped.
  const Case cases[] = {
      {"a click under the modal cover", {{"_w", outside}, {"_s", "click"}}, &outsideClicks, 0},
      {"a click inside the dialog", {{"_w", inside}, {"_s", "click"}}, &insideClicks, 1},
      {"a tick of the current generation, modal open",
       {{"_w", timerId}, {"_s", "timeout"}, {"_g", current}},
       &ticks,
       1},
      {"a tick of an older generation", {{"_w", timerId}, {"_s", "timeout"}, {"_g", old}}, &ticks, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    onStrand([&] { EventDispatcher::process(*app(), c.parameters, 0); });
    EXPECT_EQ(*c.counter, c.expected);
  }
  onStrand([&] {
    dialog->hide();
    timer->stop();
  });
  onStrand([&] { EventDispatcher::process(*app(), {{"_w", outside}, {"_s", "click"}}, 0); });
  EXPECT_EQ(outsideClicks, 1);  // the cover is gone
  // The generation is still the last one read, so it is the stopped state that has to be noticed
  // here.
  onStrand([&] { EventDispatcher::process(*app(), {{"_w", timerId}, {"_s", "timeout"}, {"_g", current}}, 0); });
  EXPECT_EQ(ticks, 1);  // stopped: the tick in flight is dropped
  // The dialog and timer are destroyed as session work while the application still exists, rather
  // than at the end of the test body on the test thread.
  onStrand([&] {
    dialog.reset();
    timer.reset();
  });
}

TEST(ResourceHeaderTest, SuggestedFileNamesAreQuotedSafelyAndKeptExactInTheUtf8Form) {
  struct Case {
    std::string name;
    ContentDisposition disposition;
    std::string expected;
  };
  // In the quoted form, quotes, backslashes, control characters and each byte outside ASCII become
  // an underscore: ñ takes two bytes and gives two. The second form percent-encodes the UTF-8
  // bytes, so the exact name survives. A raw line break would end the header early, so it must not
  // appear in either form.
  const Case cases[] = {
      {"report.pdf", ContentDisposition::Attachment,
       "attachment; filename=\"report.pdf\"; filename*=UTF-8''report.pdf"},
      {"a \"b\"\\c.txt", ContentDisposition::Inline,
       "inline; filename=\"a _b__c.txt\"; filename*=UTF-8''a%20%22b%22%5Cc.txt"},
      {"año\r\nX: y/z", ContentDisposition::Attachment,
       "attachment; filename=\"a__o__X: y/z\"; filename*=UTF-8''a%C3%B1o%0D%0AX%3A%20y%2Fz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WResource::dispositionHeader(c.name, c.disposition), c.expected);
  }
}

// A page with a memory and a file resource behind links.
// Reads the page's text on the strand, then streams it three times from a body source that
// holds its own copy.
class PageStateResource : public WResource {
 public:
  // Taking the session lock makes the handler run with the page's application current, which
  // reading the widget requires.
  explicit PageStateResource(const WText* state) : state_(state) { setTakesSessionLock(true); }
  // Called from this destructor, while the members of this class still exist.
  ~PageStateResource() override { beingDeleted(); }
  void handleRequest(const Http::Request&, Http::Response& response) override {
    response.setMimeType("text/plain");
    if (!WApplication::instance()) return response.setStatus(500);
    // Copied because the body source may be called after the handler has returned, when the widget
    // may have changed.
    std::string text = state_->text();
    // The count is shared, so copies of the body source go on from the same position. From 3 it
    // yields "one|", "one|" and "one", and the fourth call returns false to end the body.
    auto left = std::make_shared<int>(3);
    response.setBodySource([text, left](std::string& chunk) {
      if (*left == 0) return false;
      chunk = text + (--*left > 0 ? "|" : "");
      return true;
    });
  }

 private:
  const WText* state_;
};

// The object names appear as data-name in the HTML, where the tests look them up, so renaming one
// breaks its lookup. The page also holds the resources by shared pointer besides giving them to
// links.
class ResourcePage : public WApplication {
 public:
  ResourcePage(const WEnvironment& environment, const std::string& file) : WApplication(environment) {
    auto* state = root()->addNew<WText>("one");
    locked_ = std::make_shared<PageStateResource>(state);
    WLink link(locked_);
    link.setTarget(LinkTarget::NewWindow);
    auto* download = root()->addNew<WPushButton>("download");
    download->setObjectName("download");
    download->setLink(link);
    auto* next = root()->addNew<WPushButton>("next");
    next->setObjectName("next");
    next->clicked().connect([state] { state->setText("two"); });
    memory_ = std::make_shared<WMemoryResource>("text/plain", std::vector<unsigned char>{'h', 'i'});
    root()->addNew<WAnchor>(WLink(memory_), "memory")->setObjectName("memory");
    file_ = std::make_shared<WFileResource>("text/plain", file);
    root()->addNew<WAnchor>(WLink(file_), "file")->setObjectName("file");
    auto* change = root()->addNew<WPushButton>("change");
    change->setObjectName("change");
    change->clicked().connect([this] {
      // The flag is set before the data, so that it is already in force for this change and the
      // old address stops being valid.
      memory_->setInvalidAfterChanged(true);
      memory_->setData(std::vector<unsigned char>{'h', 'o'});
    });
  }

 private:
  std::shared_ptr<WMemoryResource> memory_;
  std::shared_ptr<WFileResource> file_;
  std::shared_ptr<PageStateResource> locked_;
};

class ResourceTest : public ::testing::Test {
 protected:
  struct Page {
    std::string cookie, id, token, html;
    // Gives the first group of the first match, or an empty string when nothing matches.
    std::string find(const std::string& pattern) const {
      std::smatch match;
      return std::regex_search(html, match, std::regex(pattern)) ? match[1].str() : std::string();
    }
    // Relies on data-name standing before href within the same tag. The name goes into the pattern
    // as it is, so it must hold no special characters.
    std::string link(const std::string& name) const { return find("data-name=\"" + name + "\"[^>]*href=\"([^\"]*)\""); }
  };

  void SetUp() override {
    // The temporary stream is closed at the end of the statement, so the contents are on disk
    // before the server reads them.
    std::ofstream(file_) << "file contents";
    // Port 0 lets the system pick a free port, which is why the root address is built only after
    // the server has started.
    std::vector<std::string> arguments{"--http-address=127.0.0.1", "--http-port=0", "--docroot=/nonexistent"};
    server_ = std::make_unique<WServer>("webui_tests", arguments);
    std::string file = file_.string();
    server_->addEntryPoint(EntryPointType::Application, [file](const WEnvironment& environment) {
      return std::make_unique<ResourcePage>(environment, file);
    });
    ASSERT_TRUE(server_->start());
    root_ = "http://127.0.0.1:" + std::to_string(server_->httpPort());
  }
  void TearDown() override {
    // The server goes first, so the file is not removed while it might still be serving it.
    server_.reset();
    std::filesystem::remove(file_);
  }
  // No cookie is sent, so each call opens a new session with its own page id and token.
  Page load() {
    test::TestResponse response = test::get(root_ + "/");
    Page page;
    std::string setCookie = response.header("set-cookie");
    // Keeps only the name and value, as the attributes after the first semicolon do not belong in
    // a request.
    page.cookie = setCookie.substr(0, setCookie.find(';'));
    page.html = response.body;
    page.id = page.find("<meta name=\"webui-page\" content=\"([^\"]*)\">");
    page.token = page.find("<meta name=\"webui-token\" content=\"([^\"]*)\">");
    return page;
  }
  test::TestResponse fetch(const std::string& path, std::vector<std::string> headers) {
    return test::get(root_ + path, std::move(headers));
  }
  test::TestResponse click(const Page& page, const std::string& name) {
    std::smatch match;
    // Here the id has to stand before data-name in the tag, the reverse side of what link() needs.
    if (!std::regex_search(page.html, match, std::regex("id=\"([a-z0-9]+)\"[^>]*data-name=\"" + name + "\"")))
      return {};
    return test::send({"POST",
                       root_ + "/_ev",
                       {"Cookie: " + page.cookie, "X-Webui-Page: " + page.id, "X-Webui-Token: " + page.token,
                        "X-Webui-Ack: 0", "Content-Type: application/x-www-form-urlencoded"},
                       "_s=click&_w=" + match[1].str()});
  }

  // The process id keeps test processes that run at the same time from sharing one file.
  std::filesystem::path file_ =
      std::filesystem::temp_directory_path() / ("webui_resource_" + std::to_string(::getpid()) + ".txt");
  std::unique_ptr<WServer> server_;
  std::string root_;
};

TEST_F(ResourceTest, APrivateResourceIsServedOnlyToItsPagesBrowserAndFollowsItsVersion) {
  Page page = load();
  Page other = load();
  std::string url = page.link("memory");
  ASSERT_THAT(url, ::testing::MatchesRegex("/_res/" + page.id + "/[A-Za-z0-9_-]+/0/r"));
  struct Case {
    const char* name;
    std::string path;
    std::vector<std::string> headers;
    long status;
  };
  // A wrong or missing cookie for an existing page is refused with 403, while an unknown key or
  // page gives 404 even with a good cookie.
  const Case cases[] = {
      {"its own browser", url, {"Cookie: " + page.cookie}, 200},
      {"another session's browser", url, {"Cookie: " + other.cookie}, 403},
      {"no browser cookie", url, {}, 403},
      {"an unknown key", "/_res/" + page.id + "/nokey/0/r", {"Cookie: " + page.cookie}, 404},
      {"an unknown page", "/_res/aaaaaaaaaaaaaaaaaaaaaaaaaa/x/0/r", {"Cookie: " + page.cookie}, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestResponse response = fetch(c.path, c.headers);
    EXPECT_EQ(response.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(response.body, "hi");
    }
  }
  // New data: a new version in the URL; the old one is refused once that is asked for.
  test::TestResponse reply = click(page, "change");
  ASSERT_EQ(reply.status, 200);
  // The last three characters, "0/r", hold the version; replacing them with "1/r" gives the
  // address after one change.
  std::string changed = url.substr(0, url.size() - 3) + "1/r";
  // The new link comes from the click's reply, since the HTML held in page is still that of the
  // first load.
  EXPECT_THAT(reply.body, HasSubstr("href=\"" + changed + "\""));
  EXPECT_EQ(fetch(changed, {"Cookie: " + page.cookie}).body, "ho");
  EXPECT_EQ(fetch(url, {"Cookie: " + page.cookie}).status, 404);
}

TEST_F(ResourceTest, AFileResourceStreamsTheFileAndAnswers304WhileItsETagHolds) {
  Page page = load();
  std::string url = page.link("file");
  std::vector<std::string> cookie{"Cookie: " + page.cookie};
  test::TestResponse first = fetch(url, cookie);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "file contents");
  EXPECT_EQ(first.header("content-length"), "13");
  std::string etag = first.header("etag");
  ASSERT_FALSE(etag.empty());
  std::vector<std::string> conditional = cookie;
  conditional.push_back("If-None-Match: " + etag);
  test::TestResponse again = fetch(url, conditional);
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  std::ofstream(file_) << "longer file contents";
  // The old tag is sent once more. As the file has changed, it no longer matches and the full new
  // body comes with 200.
  test::TestResponse changed = fetch(url, conditional);
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.body, "longer file contents");
  // A file larger than one piece arrives whole.
  std::string big(3 * WFileResource::kChunkSize + 17, 'x');
  // Three full pieces and 17 bytes more, so the last piece is a short one.
  std::ofstream(file_, std::ios::trunc) << big;
  EXPECT_EQ(fetch(url, cookie).body, big);
}

TEST_F(ResourceTest, AResourceTakingTheSessionLockReadsThePageOnItsStrandAndAButtonLinksToItInANewWindow) {
  Page page = load();
  std::smatch match;
  // A button that has a link is written as an anchor, so the checks below look for the button's
  // role and classes on an "a" tag.
  ASSERT_TRUE(std::regex_search(page.html, match, std::regex("<a [^>]*data-name=\"download\"[^>]*>")));
  const std::string tag = match[0].str();
  EXPECT_THAT(tag, HasSubstr("role=\"button\""));
  EXPECT_THAT(tag, HasSubstr("target=\"_blank\" rel=\"noopener\""));
  EXPECT_THAT(tag, HasSubstr("class=\"btn btn-secondary"));
  std::string url = page.link("download");
  ASSERT_THAT(url, ::testing::MatchesRegex("/_res/" + page.id + "/[A-Za-z0-9_-]+/0/r"));
  std::vector<std::string> cookie{"Cookie: " + page.cookie};
  test::TestResponse first = fetch(url, cookie);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "one|one|one");
  ASSERT_EQ(click(page, "next").status, 200);
  // The address stays the same because changing the text does not touch the resource's version;
  // the handler reads the text anew on each request.
  EXPECT_EQ(fetch(url, cookie).body, "two|two|two");
  // Another session's cookie is refused for this kind of resource too.
  EXPECT_EQ(fetch(url, {"Cookie: " + load().cookie}).status, 403);
}

}  // namespace
}  // namespace webui
