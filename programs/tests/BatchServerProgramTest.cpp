// The three batch servers as programs: console and service mode, the status pages, the
// station lock and the stop request. Each run has a data folder of its own (so one test's
// station lock never refuses another's server) and a free port.

#include "ChildProcess.h"
#include "NotifySocket.h"
#include "TempFolder.h"
#include "TestHttpClient.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using webui::test::get;

struct Server {
  const char* program;
  const char* title;
  std::vector<std::string> rows;  // the first and the last labels of "/"
};

const Server kInput{VARN_INPUT_SERVER, "Varnex Input Server", {"Version", "qmv_input_root"}};
const Server kProcessing{VARN_PROC_SERVER, "Varnex PROC Server", {"Version", "qmv_input_root"}};
const Server kOutput{VARN_OUT_SERVER, "Varnex OUTPUT Server", {"Version", "qmv_input_root"}};

// A server of the build with a station of its own; one turn of its loop is 1 ms.
class ServerRun {
 public:
  ServerRun(const TempFolder& folder, const Server& server, std::vector<std::string> args,
            std::vector<std::string> env = {})
      : program_(server.program, args, StationEnv(folder, env), folder.Path() + "/output-" + Name(server) + ".txt") {}

  static std::vector<std::string> StationEnv(const TempFolder& folder, std::vector<std::string> env) {
    env.push_back("VARN_DATA_DIR=" + (folder / "data").string());
    env.push_back("VARN_LOG_DIR=" + (folder / "log").string());
    env.push_back("VARN_MACHINE_SETTINGS=" + (folder / "machine.ini").string());
    env.push_back("VARN_USER_SETTINGS=" + (folder / "user.ini").string());
    env.push_back("VARN_BATCH_TURN_MS=1");
    return env;
  }
  static std::string Name(const Server& server) { return std::regex_replace(server.program, std::regex(".*/"), ""); }

  // The status page's address once the server listens; empty when it did not.
  std::string Url() {
    if (url_.empty()) {
      const std::string port = program_.WaitForOutput("Listening on port ([0-9]+)");
      if (!port.empty()) url_ = "http://127.0.0.1:" + port;
    }
    return url_;
  }
  ChildProgram& program() { return program_; }

  // How many passes the console shows ("Sleeping Service" ends each). Read from the console,
  // not the status page: every page load is a new page of the kit, and a client that loads
  // pages faster than it uses them is held back after a few dozen.
  int Passes() {
    const std::string body = program_.Output();
    int seen = 0;
    for (size_t at = body.find("Sleeping Service"); at != std::string::npos; at = body.find("Sleeping Service", at + 1))
      ++seen;
    return seen;
  }
  // Waits until the console shows `count` passes.
  bool WaitForPasses(int count) {
    for (int tries = 0; tries < 600; ++tries) {
      if (Passes() >= count) return true;
      ::usleep(50'000);
    }
    return false;
  }

 private:
  ChildProgram program_;
  std::string url_;
};

std::string Title(const std::string& html) {
  std::smatch match;
  return std::regex_search(html, match, std::regex("<title>([^<]*)</title>")) ? match[1].str() : std::string();
}

// The plain texts of the page's cells, in page order.
std::vector<std::string> Cells(const std::string& html) {
  std::vector<std::string> cells;
  const std::regex cell("<t[dh][^>]*><span[^>]*>([^<]*)</span>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), cell); it != std::sregex_iterator(); ++it)
    cells.push_back((*it)[1].str());
  return cells;
}

class BatchServerViews : public ::testing::TestWithParam<Server> {};

TEST_P(BatchServerViews, ShowTheServerItsActivityAndTodaysLog) {
  TempFolder folder;
  ServerRun run(folder, GetParam(), {"-runasexe", "-port:0"});
  const std::string url = run.Url();
  ASSERT_FALSE(url.empty()) << run.program().Output();
  ASSERT_TRUE(run.WaitForPasses(2)) << run.program().Output();

  const std::string info = get(url + "/").body;
  EXPECT_EQ(Title(info), GetParam().title);
  const std::vector<std::string> cells = Cells(info);
  ASSERT_GE(cells.size(), 6u);
  EXPECT_EQ(cells[0], "#");
  EXPECT_EQ(cells[1], "Value");
  EXPECT_EQ(cells[2], GetParam().rows.front());
  EXPECT_EQ(cells[cells.size() - 2], GetParam().rows.back());

  const std::vector<std::string> activity = Cells(get(url + "/view_activity").body);
  ASSERT_GE(activity.size(), 6u);
  EXPECT_EQ((std::vector<std::string>{activity[0], activity[1], activity[2]}),
            (std::vector<std::string>{"#", "Date", "Desc"}));
  EXPECT_GT(activity[3], activity[activity.size() - 3]) << "newest first";
  EXPECT_EQ(activity[activity.size() - 3], "00000001");

  const std::string log = get(url + "/view_log").body;
  EXPECT_NE(log.find("Starting as exe: -runasexe -port:0"), std::string::npos) << log.substr(0, 2000);

  // Only the output server stops on "/closeserver"; the others show the toolbar alone.
  const bool stops = std::string(GetParam().program) == VARN_OUT_SERVER;
  const int passes = run.Passes();
  get(url + "/closeserver");
  if (stops) {
    EXPECT_EQ(run.program().Wait(), 0) << run.program().Output();
  } else {
    EXPECT_TRUE(run.WaitForPasses(passes + 2)) << "the loop goes on";
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, BatchServerViews, ::testing::Values(kInput, kProcessing, kOutput),
                         [](const auto& info) { return ServerRun::Name(info.param); });

// As a service: READY=1 once running, the listening port, STOPPING=1 and an orderly end on
// SIGTERM; without a manager (no NOTIFY_SOCKET) the same run, without notifications.
TEST(BatchServerService, ReportsToTheServiceManagerAndEndsInOrderOnSigterm) {
  for (bool with_manager : {true, false}) {
    SCOPED_TRACE(with_manager ? "with NOTIFY_SOCKET" : "without NOTIFY_SOCKET");
    TempFolder folder;
    const std::string socket_path = (folder / "notify.sock").string();
    NotifySocket notifications(socket_path);
    ASSERT_TRUE(notifications.bound());
    std::vector<std::string> env = {"OTHER=1"};
    if (with_manager) env.push_back("NOTIFY_SOCKET=" + socket_path);
    ServerRun run(folder, kProcessing, {"-port:0"}, env);
    ASSERT_FALSE(run.Url().empty()) << run.program().Output();
    ASSERT_TRUE(run.WaitForPasses(1));
    std::vector<std::string> seen;
    if (with_manager) {
      EXPECT_TRUE(notifications.WaitFor("READY=1", seen)) << Joined(seen);
      EXPECT_TRUE(notifications.WaitFor("STATUS=Listening on port ", seen)) << Joined(seen);
    }
    run.program().Signal(SIGTERM);
    EXPECT_EQ(run.program().Wait(), 0) << run.program().Output();
    if (with_manager) {
      EXPECT_TRUE(notifications.WaitFor("STOPPING=1", seen)) << Joined(seen);
      EXPECT_TRUE(notifications.WaitFor("STATUS=Stopped", seen)) << Joined(seen);
    } else {
      EXPECT_FALSE(notifications.WaitFor("READY=1", seen, std::chrono::milliseconds(100))) << Joined(seen);
    }
    EXPECT_NE(run.program().Output().find("ServiceWorkerThread: Exit"), std::string::npos);
  }
}

// As a console program (as scripts/run.sh starts them), SIGTERM and Ctrl+C's SIGINT end each
// server in order after its current pass too, not at once.
TEST(BatchServerConsole, EndsInOrderOnSigtermAndSigint) {
  for (const Server& server : {kInput, kProcessing, kOutput}) {
    for (int signal : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(ServerRun::Name(server) + (signal == SIGTERM ? " SIGTERM" : " SIGINT"));
      TempFolder folder;
      ServerRun run(folder, server, {"-runasexe", "-port:0"});
      ASSERT_FALSE(run.Url().empty()) << run.program().Output();
      ASSERT_TRUE(run.WaitForPasses(1));
      run.program().Signal(signal);
      EXPECT_EQ(run.program().Wait(), 0) << run.program().Output();
      EXPECT_NE(run.program().Output().find("ServiceWorkerThread: Exit"), std::string::npos);
    }
  }
}

TEST(BatchServerStation, ASecondCopyOnTheStationIsRefused) {
  TempFolder folder;
  ServerRun first(folder, kOutput, {"-runasexe", "-port:0"});
  ASSERT_FALSE(first.Url().empty()) << first.program().Output();
  ServerRun second(folder, kOutput, {"-runasexe", "-port:0"});
  EXPECT_EQ(second.program().Wait(), 1);
  EXPECT_NE(second.program().Output().find("another copy is running"), std::string::npos) << second.program().Output();
  // Another program of the same station is no second copy.
  ServerRun other(folder, kProcessing, {"-runasexe", "-port:0"});
  EXPECT_FALSE(other.Url().empty()) << other.program().Output();
}

// The status pages listen on this machine's loopback address only, unless VARN_STATUS_ADDRESS
// opens them: 127.0.0.2 (loopback too, but not the address listened on) stands for another
// interface.
TEST(BatchServerStation, TheStatusPagesListenOnLoopbackUnlessASettingOpensThem) {
  for (const bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "opened" : "default");
    TempFolder folder;
    ServerRun run(folder, kOutput, {"-runasexe", "-port:0"},
                  opened ? std::vector<std::string>{"VARN_STATUS_ADDRESS=0.0.0.0"} : std::vector<std::string>{});
    const std::string url = run.Url();
    ASSERT_FALSE(url.empty()) << run.program().Output();
    EXPECT_EQ(get(url + "/").status, 200);
    const std::string other = std::regex_replace(url, std::regex("127\\.0\\.0\\.1"), "127.0.0.2");
    EXPECT_EQ(get(other + "/").status, opened ? 200 : 0);
  }
}

// A database that cannot be reached is named with its reason and tried again, the status page
// listening meanwhile, until the service is stopped.
TEST(BatchServerStation, AnUnreachableDatabaseIsNamedAndTriedAgainUntilTheStop) {
  TempFolder folder;
  ServerRun run(folder, kOutput, {"-port:0"}, {"VARN_DB=postgresql://varn@127.0.0.1:1/none?connect_timeout=2"});
  ASSERT_FALSE(run.Url().empty()) << run.program().Output();
  EXPECT_FALSE(run.program().WaitForOutput("(Trying again)[\\s\\S]*Trying again").empty()) << run.program().Output();
  const std::string out = run.program().Output();
  EXPECT_NE(out.find("Error connecting to database, please check qmv configuration"), std::string::npos) << out;
  EXPECT_NE(out.find("Cannot open the database (PostgreSQL postgresql://varn@127.0.0.1:1/none"), std::string::npos)
      << out;
  EXPECT_EQ(run.Passes(), 0);
  run.program().Signal(SIGTERM);
  EXPECT_EQ(run.program().Wait(), 0) << run.program().Output();
}

// "/closeserver" stops the output server only for this machine's own browser: not through
// a proxy, not from a navigation another site started. A refused request leaves the loop
// running, which a further pass shows.
TEST(BatchServerStop, CloseServerActsOnlyForLocalRequestsOfTheSite) {
  TempFolder folder;
  ServerRun run(folder, kOutput, {"-runasexe", "-port:0"});
  const std::string url = run.Url();
  ASSERT_FALSE(url.empty()) << run.program().Output();
  ASSERT_TRUE(run.WaitForPasses(1));
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"forwarded", "X-Forwarded-For: 203.0.113.9"},
      {"cross-site", "Sec-Fetch-Site: cross-site"},
  };
  for (const auto& [name, header] : refused) {
    SCOPED_TRACE(name);
    const int passes = run.Passes();
    get(url + "/closeserver", {header});
    EXPECT_TRUE(run.WaitForPasses(passes + 2)) << "still running";
  }
  get(url + "/closeserver", {"Sec-Fetch-Site: none"});
  EXPECT_EQ(run.program().Wait(), 0) << run.program().Output();
}

}  // namespace
