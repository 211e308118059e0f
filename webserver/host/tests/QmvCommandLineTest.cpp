/*
 * Checks how QmvCommandLine::Read turns an argument vector into a QmvHostState. The first test
 * walks a table and compares the mode, port, child flag, custom directory and stored arguments,
 * plus one output line where a case names it. The second test covers the parent port, which the
 * table does not compare.
 */
#include "QmvCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields after argv are the state expected from Read. The first case shows the defaults:
// service mode, port 10000, no child and no custom directory.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> argv;
  bool run_as_service;
  int http_port;
  bool child;
  std::string custom_dir;
  std::string expected_line;  // a trace or console line the run must give; empty: none checked
};

// Lines are compared whole, so an expected line must include its "\r\n" where the code prints one.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& each : lines)
    if (each == line) return true;
  return false;
}

// A parent port makes the run a child and also turns service mode off, without a "-runasexe".
// Trace numbers count the program path as 1, so argv[1] appears as "arg2".
TEST(QmvCommandLine, ReadsModePortChildAndCustomDirectory) {
  const std::vector<CommandLineCase> cases = {
      {"program path only", {"/opt/varn/bin/varn_qmv"}, true, 10000, false, "", ""},
      {"runasexe and port", {"varn_qmv", "-runasexe", "-port:8080"}, false, 8080, false, "", ""},
      {"the bare word", {"varn_qmv", "runasexe"}, false, 10000, false, "", ""},
      {"slash switches", {"varn_qmv", "/runasexe", "/port:8081"}, false, 8081, false, "", ""},
      {"child with customdir",
       {"varn_qmv", "--parent-port=5000", "--customdir:D:\\site"},
       false,
       10000,
       true,
       "D:\\site",
       "CHILD server customdir:D:\\site"},
      {"child without customdir",
       {"varn_qmv", "--parent-port=5000"},
       false,
       10000,
       true,
       "",
       "CHILD server starting on DEFAULT directory"},
      {"prefix argument wins over the switch",
       {"varn_qmv", "--customdir:X", "-customdir:Y"},
       true,
       10000,
       false,
       "X",
       "\r\nSTARTING ON CUSTOM DIRECTORY: X\r\n"},
      {"customdir switch",
       {"varn_qmv", "-customdir:/srv/site"},
       true,
       10000,
       false,
       "/srv/site",
       "\r\nSTARTING ON CUSTOM DIRECTORY: /srv/site\r\n"},
      {"arguments are traced from 1", {"varn_qmv", "-runasexe"}, false, 10000, false, "", "arg2=-runasexe"},
      {"a port that is no number reads as 0", {"varn_qmv", "-port:abc"}, true, 0, false, "", ""},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    QmvHostState state;
    std::vector<std::string> lines;
    // One sink serves as both callbacks, so an expected line is found whichever of the two
    // received it.
    const auto sink = [&lines](const std::string& line) { lines.push_back(line); };
    QmvCommandLine::Read(c.argv, state, sink, sink);
    EXPECT_EQ(state.run_as_service, c.run_as_service);
    EXPECT_EQ(state.http_port, c.http_port);
    EXPECT_EQ(state.child, c.child);
    EXPECT_EQ(state.custom_dir, c.custom_dir);
    // Read must store the arguments unchanged, even the switches it has understood, since
    // QmvServerArguments::Complete works on that list afterwards.
    EXPECT_EQ(state.arguments, c.argv);
    if (!c.expected_line.empty()) {
      EXPECT_TRUE(Contains(lines, c.expected_line)) << c.expected_line;
    }
  }
}

TEST(QmvCommandLine, RecordsTheParentPort) {
  QmvHostState state;
  const auto ignore = [](const std::string&) {};
  QmvCommandLine::Read({"varn_qmv", "--parent-port=5000"}, state, ignore, ignore);
  EXPECT_EQ(state.parent_port, 5000);
}

}  // namespace
