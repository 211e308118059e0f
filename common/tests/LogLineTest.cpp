/*
 * Checks the layout of appended log lines and that they stay whole when many writers share one
 * file. The second test runs the same writers in a parent and a forked child, then reads the file
 * back and checks each line by itself.
 */
#include <common/LogLine.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <tests/support/TempFolder.h>

namespace {

// Text after the last CR LF is left out, so an unfinished line lowers the count.
std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines;
  std::string all = text.str();
  for (size_t start = 0, end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(all.substr(start, end - start));
  return lines;
}

TEST(AppendLogLine, WritesTimeStampTextAndCrLf) {
  TempFolder temp;
  std::string path = temp / "log.txt";
  ASSERT_TRUE(AppendLogLine(path, "first"));
  ASSERT_TRUE(AppendLogLine(path, "second"));
  std::vector<std::string> lines = LinesOf(path);
  ASSERT_EQ(lines.size(), 2u);
  std::regex stamp(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d   -(first|second))");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, stamp)) << line;
  EXPECT_THAT(lines[1], ::testing::EndsWith("-second"));
  EXPECT_FALSE(AppendLogLine(temp / "missing/log.txt", "x"));
}

// Long lines from many threads of two processes must come out whole, one per line.
TEST(AppendLogLine, ConcurrentWritersNeverInterleave) {
  TempFolder temp;
  std::string path = temp / "shared.log";
  constexpr int kThreads = 16;
  constexpr int kLinesPerThread = 200;
  auto writeAll = [&](char tag) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        // Letter and length both identify the thread: thread 3 of the parent writes 2003 times
        // "D". A line mixed from two writers breaks one or the other.
        std::string text(2000 + t, static_cast<char>(tag + t));
        for (int i = 0; i < kLinesPerThread; ++i) AppendLogLine(path, text);
      });
    for (auto& thread : threads) thread.join();
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which runs no destructors, so its copy of the TempFolder
  // object is not destroyed while the parent still writes.
  if (child == 0) {
    writeAll('a');
    ::_exit(0);
  }
  writeAll('A');
  int status = 0;
  // Reading starts after the child has ended, when all 2 * 16 * 200 = 6400 lines should be there.
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  std::vector<std::string> lines = LinesOf(path);
  EXPECT_EQ(lines.size(), 2u * kThreads * kLinesPerThread);
  for (const std::string& line : lines) {
    // The time stamp holds slashes and colons but no dash, so the first dash is the one before the
    // text.
    size_t dash = line.find("-");
    ASSERT_NE(dash, std::string::npos);
    std::string text = line.substr(dash + 1);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text.find_first_not_of(text[0]), std::string::npos) << "mixed line";
    char tag = text[0] >= 'a' ? 'a' : 'A';
    ASSERT_EQ(text.size(), 2000u + (text[0] - tag));
  }
}

}  // namespace
