#include <webui/web/StaticFiles.h>

#include <gtest/gtest.h>

#include <unistd.h>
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
    if (file) EXPECT_EQ(*file, fs::canonical(base_ / "docroot" / "static" / "app.css"));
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

  request.headers = {{"if-none-match", *first.header("ETag")}};
  EXPECT_EQ(files.serve(*file, request).status, 304);
  request.headers = {{"if-modified-since", *first.header("Last-Modified")}};
  EXPECT_EQ(files.serve(*file, request).status, 304);
  request.headers = {{"if-none-match", "\"other\""}};
  EXPECT_EQ(files.serve(*file, request).status, 200);

  request.query = "v=12";
  EXPECT_EQ(*files.serve(*file, request).header("Cache-Control"), "public, max-age=31536000, immutable");
}

}  // namespace
}  // namespace webui
