// The texts the mail import derives from a message and a connection: the sender address, the
// error text of its log lines, and the archive name that keeps a message inside its folder.
#include "input/MailChecks.h"
#include "input/MailImport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(MailImportTextTest, TheSenderIsTheAddressInsideTheLastBrackets) {
  struct Case {
    const char* from;
    const char* sender;
  };
  const Case cases[] = {
      {"Ana Remitente <ana@example.org>", "ana@example.org"},
      {"luis@example.org", "luis@example.org"},
      {"\"a <b>\" <c@example.org>", "c@example.org"},
      {"<solo@example.org>", "solo@example.org"},
      {"", ""},
      {"roto <", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(MailImport::SenderAddress(c.from), c.sender);
  }
}

TEST(MailImportTextTest, ErrorTextsByCodeWithTheServersAnswer) {
  struct Case {
    int code;
    const char* description;
    const char* response;
    const char* text;
  };
  // Codes 3 to 8 have fixed texts, and the description "x" must not show up in them. Codes 311 and
  // 312 add the server's answer on a line of its own, while code 9 shows the description itself.
  const Case cases[] = {
      {3, "x", "", "No machine under this name, Error #3"},
      {4, "x", "", "No such IP or IMAP4 service is not available, Error #4"},
      {5, "x", "", "Timeout occurred, Error #5"},
      {6, "x", "", "Connection aborted by the server, Error #6"},
      {8, "x", "", "Unknown connection error, Error #8"},
      {311, "x", "NO Mailbox doesn't exist: X",
       "The server returned negative reply, Error #311\r\nServer responded: NO "
       "Mailbox doesn't exist: X"},
      {312, "x", "NO [AUTHENTICATIONFAILED] Authentication failed.",
       "The server returned negative reply, Error #312\r\nServer responded: NO [AUTHENTICATIONFAILED] Authentication "
       "failed."},
      {9, "The server's certificate is not trusted: expired", "",
       "The server's certificate is not trusted: expired, Error #9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(MailImport::ImapErrorText(c.code, c.description, c.response), c.text);
  }
}

TEST(MailImportTextTest, ArchiveNamesKeepOnlySafeCharactersOfTheMessageId) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 27;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  // A negative value lets mktime find out whether daylight saving applies, so the local time in
  // the name comes out as 09:05:07.
  when.tm_isdst = -1;
  const std::time_t time = std::mktime(&when);
  struct Case {
    const char* id;
    const char* name;
  };
  // Slashes, backslashes and blanks become underscores, so "../../etc/passwd" ends up as one file
  // name and not as a path out of the archive folder. Dots and the @ stay. An empty id leaves the
  // time stamp and its closing underscore.
  const Case cases[] = {
      {"abc.123@example.org", "2026-12-27_09-05-07_abc.123@example.org.msg"},
      {"../../etc/passwd", "2026-12-27_09-05-07_.._.._etc_passwd.msg"},
      {"a\\b c/d", "2026-12-27_09-05-07_a_b_c_d.msg"},
      {"", "2026-12-27_09-05-07_.msg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(MailImport::ArchiveFileName(time, c.id), c.name);
  }
}

// Copies that would share a name (the same second, no Message-ID) each get a file of their own.
TEST(MailImportTextTest, ArchiveCopiesThatShareANameTakeTheNextFreeSuffix) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("archive-test-" + std::to_string(::getpid()));
  // Clears what an interrupted run with the same process id may have left; a leftover copy would
  // shift the expected suffixes.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    // The test creates no file itself, so the call has to claim the name it returns; otherwise the
    // second turn would get the first name again.
    const std::string path = MailImport::ReserveArchivePath(folder.string(), "2026-12-27_09-05-07_.msg");
    ASSERT_FALSE(path.empty());
    names.push_back(std::filesystem::path(path).filename().string());
  }
  // Counting starts at 2 and the suffix goes before the extension; the double underscore is the
  // name's own last one plus the suffix's.
  EXPECT_EQ(names, (std::vector<std::string>{"2026-12-27_09-05-07_.msg", "2026-12-27_09-05-07__2.msg",
                                             "2026-12-27_09-05-07__3.msg"}));
  // A missing folder is answered with an empty path.
  EXPECT_EQ(MailImport::ReserveArchivePath((folder / "missing").string(), "x.msg"), "");
  std::filesystem::remove_all(folder);
}

TEST(MailChecksTest, AConfigurationIsDueWhenItsIntervalHasRunOutFromStartToStart) {
  // One object serves all the cases, so their order matters: each answer depends on the starts
  // recorded before it.
  MailChecks checks;
  const auto start = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));
  auto at = [&](int seconds) { return start + std::chrono::seconds(seconds); };
  struct Case {
    const char* key;
    int interval, at, left;
  };
  // Due returns the seconds left, 0 meaning that the check starts now. With an interval of 600 and
  // a start at 0, second 100 leaves 500 and second 600 is due; second 700 then leaves 500 again,
  // counted from 600. A check that is skipped does not move the start.
  const Case cases[] = {
      {"JOB1Facturas", 600, 0, 0},      // first seen: due
      {"JOB1Facturas", 600, 100, 500},  // skipped, 500 seconds left
      {"JOB2Facturas", 600, 100, 0},    // another job's entry of the same configuration
      {"JOB1Facturas", 600, 599, 1},
      {"JOB1Facturas", 600, 600, 0},  // due again, 600 seconds after its previous start
      {"JOB1Facturas", 600, 700, 500},
      {"JOB1Rapido", 0, 700, 0},  // interval 0: due on every pass
      {"JOB1Rapido", 0, 700, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.at));
    EXPECT_EQ(checks.Due(c.key, c.interval, at(c.at)), c.left);
  }
}

}  // namespace
