// varn_qmv started without "runasexe" runs as a service: it reports to the notification
// socket named in NOTIFY_SOCKET and stops cleanly on SIGTERM.

#include "ChildProcess.h"
#include "NotifySocket.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Spawns the real program as a child process and judges it from outside, by the messages reaching
// a socket and by its exit code. Each test binds the socket first and then spawns, because a
// message sent before the socket exists would be lost. StartProgram points the child's data, logs
// and settings into the test's own temporary folder, and the test then waits for the child to end.
extern char** environ;

namespace {

// Returns the child's process id, which the caller has to wait for, or -1 when the spawn fails;
// the tests' check for an id above 0 catches that.
pid_t StartProgram(const TempFolder& folder, const std::string& socket_path, const std::vector<std::string>& extra) {
  std::vector<std::string> environment;
  for (char** each = environ; *each; ++each) environment.emplace_back(*each);
  environment.push_back("NOTIFY_SOCKET=" + socket_path);
  environment.push_back("VARN_DATA_DIR=" + (folder / "data").string());
  environment.push_back("VARN_LOG_DIR=" + (folder / "log").string());
  environment.push_back("VARN_MACHINE_SETTINGS=" + (folder / "machine.ini").string());
  environment.push_back("VARN_USER_SETTINGS=" + (folder / "user.ini").string());
  std::vector<char*> envp;
  // Pointers are taken only once the vector is complete: a later push_back could move the strings
  // and leave these dangling. The same holds for the arguments below.
  for (std::string& each : environment) envp.push_back(each.data());
  envp.push_back(nullptr);

  std::vector<std::string> arguments = {VARN_QMV_PROGRAM, "-port:0", "--http-address=127.0.0.1"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& each : arguments) argv.push_back(each.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns an error number directly instead of setting errno, so anything but 0 is a
  // failure.
  if (posix_spawn(&pid, VARN_QMV_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

TEST(ServiceMode, ReportsReadyAndStoppingAndStopsOnSigterm) {
  TempFolder folder;
  const std::string socket_path = (folder / "notify.sock").string();
  NotifySocket notifications(socket_path);
  ASSERT_TRUE(notifications.bound());

  const pid_t pid = StartProgram(folder, socket_path, {});
  ASSERT_GT(pid, 0);
  std::vector<std::string> seen;
  EXPECT_TRUE(notifications.WaitFor("READY=1", seen)) << Joined(seen);
  EXPECT_TRUE(notifications.WaitFor("STATUS=Listening on port ", seen)) << Joined(seen);

  ::kill(pid, SIGTERM);
  // Waited for only after the signal is sent, so the message is tied to the stop.
  EXPECT_TRUE(notifications.WaitFor("STOPPING=1", seen)) << Joined(seen);
  EXPECT_TRUE(notifications.WaitFor("STATUS=Stopped", seen)) << Joined(seen);
  EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0);
}

// Arguments that would overflow the server's argument buffers: no server, exit code 1.
TEST(ServiceMode, RefusesToStartWithTooManyArguments) {
  TempFolder folder;
  const std::string socket_path = (folder / "notify.sock").string();
  NotifySocket notifications(socket_path);
  // With the three fixed arguments this makes 63 entries, the program name included.
  const pid_t pid = StartProgram(folder, socket_path, std::vector<std::string>(60, "--x"));
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 1);
  std::vector<std::string> seen;
  // The program has ended: whatever it sent is already queued.
  EXPECT_FALSE(notifications.WaitFor("STATUS=Listening", seen, std::chrono::milliseconds(300))) << Joined(seen);
}

}  // namespace
