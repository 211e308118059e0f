/*
 * Writes lines through CNFLogAv and reads the files back to check their names, format and order,
 * and what a stuck file does to callers. Lines pass through the one TraceLog instance, which
 * queues them for a writer, so a test calls Flush() before it reads a file. The folder and the
 * daily switches live in that shared instance, so the fixture resets them after each of its tests.
 * The format tests need no files.
 */
#include <core/log/CNFLogAv.h>
#include <core/log/TraceLog.h>

#include <tests/support/TempFolder.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

// Binary mode keeps the "\r\n" line ends the tests look for. A file that cannot be opened gives an
// empty string, not an exception.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // With -1, mktime works out whether daylight saving applies on that date; a fixed 0 would shift
  // summer times by an hour in zones that have it.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

size_t CountLines(const std::string& text, const std::string& marker) {
  size_t count = 0;
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) ++count;
  return count;
}

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override { TraceLog::Instance().SetFolder(folder_.Path()); }
  void TearDown() override {
    // The flush comes first, while the folder is still set, so that queued lines are written
    // before folder_ is destroyed.
    TraceLog::Instance().Flush();
    TraceLog::Instance().SetFolder("");
    TraceLog::Instance().SetDailyFiles(false);
    TraceLog::Instance().SetDailyFolders(false);
  }
  TempFolder folder_;
};

}  // namespace

TEST(TraceLineFormat, CarriesTimeLevelMethodSourceAndText) {
  std::time_t when = LocalTime(2026, 3, 7, 9, 5, 1);
  // A path is cut to its file name, an empty source drops the name and line number, and each "\r"
  // or "\n" becomes one space, so "two\r\nlines" ends up with two spaces.
  struct Case {
    int level;
    std::string source;
    int line;
    std::string text;
    std::string expected;
  } cases[] = {
      {7, "/src/webserver/session/qmk_app.cpp", 42, "qmk_app:a",
       "07/03/2026 09:05:01   -7 qmk_app::qmk_app qmk_app.cpp:42 qmk_app:a"},
      {3, "qmk_app.cpp", 7, "no database", "07/03/2026 09:05:01   -3 qmk_app::qmk_app qmk_app.cpp:7 no database"},
      {7, "", 0, "status", "07/03/2026 09:05:01   -7 qmk_app::qmk_app status"},
      {3, "a.cpp", 1, "two\r\nlines\nhere", "07/03/2026 09:05:01   -3 qmk_app::qmk_app a.cpp:1 two  lines here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TraceLog::FormatLine(when, c.level, "qmk_app::qmk_app", c.source, c.line, c.text), c.expected);
  }
}

TEST(TraceLineFormat, TimeNowIsTheTraceLinesTime) {
  std::time_t before = std::time(nullptr);
  std::string now = CNFLogAv::time_now_s();
  std::time_t after = std::time(nullptr);
  // The second may change between the calls, so either end counts as a match.
  EXPECT_TRUE(now == TraceLog::FormatTime(before) || now == TraceLog::FormatTime(after)) << now;
  EXPECT_EQ(TraceLog::FormatTime(LocalTime(2026, 12, 31, 23, 59, 58)), "31/12/2026 23:59:58");
}

TEST_F(TraceLogTest, SyslogLinesGoToTheProgramsLogFile) {
  {
    // The ".exe" ending is dropped, so these lines land in varn_qmv.log.
    CNFLogAv log("varn_qmv.exe", "qmk_app::qmk_app");
    log.syslog(__FILE__, 10, CNFLogAv::kInformation, "first");
    log.syslog(__FILE__, 11, CNFLogAv::kError, "second");
  }
  CNFLogAv other("varn_proc_server", "C_My_vnclient::AddStatusText");
  other.syslog("x.cpp", 5, 7, "elsewhere");
  TraceLog::Instance().Flush();

  std::string text = ReadFile(folder_.Path() + "/varn_qmv.log");
  EXPECT_NE(text.find("   -7 qmk_app::qmk_app TraceLogTest.cpp:10 first\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("   -3 qmk_app::qmk_app TraceLogTest.cpp:11 second\r\n"), std::string::npos) << text;
  EXPECT_LT(text.find("first"), text.find("second"));
  EXPECT_NE(ReadFile(folder_.Path() + "/varn_proc_server.log").find("x.cpp:5 elsewhere\r\n"), std::string::npos);
}

TEST_F(TraceLogTest, LogToFileAppendsTimeStampedLinesToThatFileOnly) {
  CNFLogAv log("varn_qmv.exe", "qlr_filereception_service::handleRequest");
  const std::string file = folder_.Path() + "/uploads.log.txt";
  log.log_to_file(file, "qlr_filereception_service::handleRequest", 63, 7, "[pid:1][ip:127.0.0.1]/a/recfile_0.tmp");
  log.log_to_file(file, "qlr_filereception_service::handleRequest", 63, 7, "[pid:1][ip:127.0.0.1]/a/recfile_1.tmp");
  // A folder that does not exist is not created for the line.
  log.log_to_file(folder_.Path() + "/missing/x.log", "", 0, 7, "nothing");
  TraceLog::Instance().Flush();

  const std::string text = ReadFile(file);
  // Unlike syslog lines, these hold only the time and the text, without level, method or source.
  const std::regex line(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d   -\[pid:1\]\[ip:127\.0\.0\.1\]/a/recfile_[01]\.tmp\r\n)");
  EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), line), std::sregex_iterator()), 2) << text;
  EXPECT_LT(text.find("recfile_0"), text.find("recfile_1"));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() + "/missing"));
  EXPECT_EQ(ReadFile(folder_.Path() + "/varn_qmv.log").find("recfile"), std::string::npos);
}

TEST_F(TraceLogTest, DailyFilesCarryTheDate) {
  TraceLog::Instance().SetDailyFiles(true);
  std::time_t when = LocalTime(2026, 12, 21, 23, 59, 59);
  EXPECT_EQ(TraceLog::Instance().FilePath("varn_input_server.exe", when),
            folder_.Path() + "/varn_input_server_20261221.log");
  CNFLogAv("varn_input_server.exe", "main").syslog("main.cpp", 1, 7, "started");
  TraceLog::Instance().Flush();
  EXPECT_NE(ReadFile(TraceLog::Instance().FilePath("varn_input_server.exe", std::time(nullptr))).find("started"),
            std::string::npos);
}

TEST_F(TraceLogTest, DailyFoldersHoldOneFileADayPerProgram) {
  TraceLog::Instance().SetDailyFiles(true);
  // With both switches on, the program's name becomes the folder and the date alone the file name.
  TraceLog::Instance().SetDailyFolders(true);
  std::time_t when = LocalTime(2026, 1, 2, 0, 0, 1);
  EXPECT_EQ(TraceLog::Instance().FilePath("varn_out_server.exe", when),
            folder_.Path() + "/varn_out_server/20260102.log");
  CNFLogAv("varn_out_server", "main").syslog("main.cpp", 1, 7, "started");
  TraceLog::Instance().Flush();
  EXPECT_NE(ReadFile(TraceLog::Instance().FilePath("varn_out_server", std::time(nullptr))).find("started"),
            std::string::npos);
}

// A log file that cannot be written (here a pipe nobody reads) stalls only the writer: callers
// go on, lines beyond the queue's bound are dropped and counted, and the count is written
// once the disk is back.
TEST_F(TraceLogTest, AStalledDiskDropsLinesInsteadOfBlocking) {
  std::string stalled = folder_.Path() + "/stalled.log";
  // The pipe takes the place of the log of program "stalled", so the writer's open blocks until
  // somebody opens it for reading.
  ASSERT_EQ(::mkfifo(stalled.c_str(), 0600), 0);
  CNFLogAv("stalled", "m").syslog("", 0, 7, "stuck");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the writer open the pipe

  const size_t total = TraceLog::kQueueLimit + 1000;
  // The count runs on in the shared instance, so only the difference belongs to this test.
  uint64_t dropped_before = TraceLog::Instance().DroppedLines();
  CNFLogAv log("fast", "m");
  for (size_t i = 0; i < total; ++i) log.syslog("", 0, 7, "line");
  uint64_t dropped = TraceLog::Instance().DroppedLines() - dropped_before;
  EXPECT_GT(dropped, 0u);

  // The reader must be started before Flush(), which would otherwise wait for a writer still stuck
  // on the pipe. Its loop ends when read() returns 0, once the writer closes its end.
  std::thread reader([&] {
    int fd = ::open(stalled.c_str(), O_RDONLY);
    char buffer[4096];
    while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
    }
    if (fd >= 0) ::close(fd);
  });
  TraceLog::Instance().Flush();
  reader.join();

  std::string text = ReadFile(folder_.Path() + "/fast.log");
  // Each line is either in the file or counted as dropped. The notice about dropped lines is not
  // counted itself, because the marker needs the line end right after "line".
  EXPECT_EQ(CountLines(text, " line\r\n") + dropped, total);
  EXPECT_NE(text.find("-3 TraceLog " + std::to_string(dropped) + " lines dropped (queue full)"), std::string::npos);
}
