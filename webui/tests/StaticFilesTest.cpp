/*
 * Tests how files under a docroot are found and served, first on StaticFiles alone and then
 * through a running server. The fixture builds a real directory tree, because symbolic links,
 * folders and letter case only show their effect on disk. resolve turns a request path into a
 * file, serve makes the response from it, and inFolder tells whether a missing path should count
 * as a missing file. The server tests build on the same tree and count how many applications are
 * made.
 */
#include "TestHttpClient.h"

#include <webui/WApplication.h>
#include <webui/WServer.h>
#include <webui/web/StaticFiles.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>

namespace webui {
namespace {

namespace fs = std::filesystem;

class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(base_ / "docroot" / "static");
    std::ofstream(base_ / "docroot" / "static" / "app.css") << "body{}";
    // Lies next to the docroot, not in it. The link made below points here from inside, so a check
    // of the path's text alone would let it through.
    std::ofstream(base_ / "secret.txt") << "secret";
    fs::create_symlink(base_ / "secret.txt", base_ / "docroot" / "link.txt");
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path base_ = fs::temp_directory_path() / ("webui_static_" + std::to_string(::getpid()));
};

TEST_F(StaticFilesTest, ResolvesOnlyFilesInsideTheDocroot) {
  StaticFiles files(base_ / "docroot");
  struct Case {
    const char* path;
    bool found;
  };
  // "static/x/../app.css" is found although there is no folder x, so ".." is worked out without
  // visiting it. Paths that climb out of the docroot, the link leading out, folders and
  // backslashes give no file, and ignoring case opens no way round that.
  const Case cases[] = {
      {"static/app.css", true},      {"static/./app.css", true}, {"static//app.css", true},
      {"static/x/../app.css", true}, {"../secret.txt", false},   {"static/../../secret.txt", false},
      {"link.txt", false},           {"static", false},          {"", false},
      {"static\\app.css", false},    {"missing.css", false},
      // Names are matched without regard to case when they are not found as written.
      {"STATIC/App.CSS", true},      {"Static/Missing.css", false}, {"LINK.TXT", false},
      {"STATIC/../../Secret.txt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto file = files.resolve(c.path);
    EXPECT_EQ(file.has_value(), c.found);
    // Different spellings must end at the same canonical path. The expected side is made canonical
    // too, since the temporary directory may itself be reached through a link.
    if (file) EXPECT_EQ(*file, fs::canonical(base_ / "docroot" / "static" / "app.css"));
  }
}

TEST_F(StaticFilesTest, PathsInADocrootFolderAskForFiles) {
  StaticFiles files(base_ / "docroot");
  struct Case {
    const char* path;
    bool inFolder;
  };
  // The first part of the path decides: "static/a/b/c.png" counts although a does not exist, while
  // "login/static" does not, as the docroot has no folder login. link.txt is an entry of the
  // docroot but no folder.
  const Case cases[] = {
      {"static/app.css", true},  {"static/nothere.js", true}, {"STATIC/nothere.js", true}, {"static", true},
      {"static/a/b/c.png", true}, {"link.txt", false},        {"nothere.js", false},      {"", false},
      {"login/static", false},    {"../docroot/static/x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(files.inFolder(c.path), c.inFolder);
  }
}

TEST_F(StaticFilesTest, AnswersWithValidatorsAndNotModified) {
  StaticFiles files(base_ / "docroot");
  auto file = files.resolve("static/app.css");
  ASSERT_TRUE(file);
  HttpRequest request;
  HttpResponse first = files.serve(*file, request);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "body{}");
  EXPECT_EQ(*first.header("Content-Type"), "text/css; charset=utf-8");
  EXPECT_EQ(*first.header("Cache-Control"), "no-cache");
  ASSERT_TRUE(first.header("ETag"));
  ASSERT_TRUE(first.header("Last-Modified"));

  // Each assignment replaces the whole header list, so the two validators are tested one at a
  // time.
  request.headers = {{"if-none-match", *first.header("ETag")}};
  EXPECT_EQ(files.serve(*file, request).status, 304);
  request.headers = {{"if-modified-since", *first.header("Last-Modified")}};
  EXPECT_EQ(files.serve(*file, request).status, 304);
  request.headers = {{"if-none-match", "\"other\""}};
  EXPECT_EQ(files.serve(*file, request).status, 200);

  // With a query the URL is taken as versioned, and the answer may be cached for 31536000 s, which
  // is 365 days. The unmatched tag from above is still set, so this is a full answer.
  request.query = "v=12";
  EXPECT_EQ(*files.serve(*file, request).header("Cache-Control"), "public, max-age=31536000, immutable");
}

// A server on that docroot whose application factory counts the pages it makes.
class MissingFileTest : public StaticFilesTest {
 protected:
  // The folders are made before the server starts on them. Port 0 lets the system choose a free
  // port, so the URL can be built only after start.
  void SetUp() override {
    StaticFilesTest::SetUp();
    fs::create_directories(base_ / "docroot" / "qmv" / "icons_o" / "16x16");
    fs::create_directories(base_ / "docroot" / "resources");
    std::ofstream(base_ / "docroot" / "qmv" / "icons_o" / "16x16" / "there.png") << "png";
    server_ = std::make_unique<WServer>(
        "webui_tests", std::vector<std::string>{"--http-address=127.0.0.1", "--http-port=0",
                                                "--docroot=" + (base_ / "docroot").string()});
    server_->addEntryPoint(EntryPointType::Application, [this](const WEnvironment& environment) {
      ++pagesMade_;
      return std::make_unique<WApplication>(environment);
    });
    ASSERT_TRUE(server_->start());
    url_ = "http://127.0.0.1:" + std::to_string(server_->httpPort()) + "/";
  }
  void TearDown() override {
    // The server goes first: its factory uses pagesMade_, which is declared after server_ and
    // would otherwise be destroyed before it, and its docroot is deleted next.
    server_.reset();
    StaticFilesTest::TearDown();
  }
  std::unique_ptr<WServer> server_;
  std::string url_;
  // Atomic because the factory may run on a server thread while the test reads the count.
  std::atomic<int> pagesMade_{0};
};

// Asked for without a browser's hint of what it fetches (a script, an image), a file missing
// from a docroot folder is still no page: 404, and no application is made for it.
TEST_F(MissingFileTest, AFileMissingFromADocrootFolderIsNotFoundAndMakesNoPage) {
  for (const char* path : {"static/nothere.js", "qmv/icons_o/16x16/nothere.png", "resources/x.css",
                           "QMV/Icons_O/nothere.png", "static/", "static"}) {
    SCOPED_TRACE(path);
    test::TestResponse missing = test::get(url_ + path);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.header("set-cookie"), "");
  }
  EXPECT_EQ(pagesMade_, 0);
  EXPECT_EQ(test::get(url_ + "qmv/icons_o/16x16/there.png").body, "png");
  // No docroot folder is called some, so this path belongs to the application and makes the one
  // page counted below; the existing image before it made none.
  EXPECT_EQ(test::get(url_ + "some/page").status, 200);
  EXPECT_EQ(pagesMade_, 1);
}

}  // namespace
}  // namespace webui
