// varn_qmv started without "runasexe" runs as a service: it reports to the notification
// socket named in NOTIFY_SOCKET and stops cleanly on SIGTERM.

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

extern char** environ;

namespace {

// A datagram socket bound to a path, as the service manager's notification socket.
class NotifySocket {
 public:
  explicit NotifySocket(const std::string& path) : path_(path) {
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~NotifySocket() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  bool bound() const { return bound_; }

  // The next message within the time, or nullopt.
  std::optional<std::string> Next(std::chrono::milliseconds timeout) {
    pollfd waiting{fd_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
    char buffer[4096];
    const ssize_t size = ::recv(fd_, buffer, sizeof buffer, 0);
    if (size < 0) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(size));
  }

  // Reads messages until one contains `text`; false when none did within the time.
  bool WaitFor(const std::string& text, std::vector<std::string>& seen,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      std::optional<std::string> message = Next(std::chrono::milliseconds(200));
      if (!message) continue;
      seen.push_back(*message);
      if (message->find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "[" + line + "] ";
  return text;
}

pid_t StartProgram(const TempFolder& folder, const std::string& socket_path, const std::vector<std::string>& extra) {
  std::vector<std::string> environment;
  for (char** each = environ; *each; ++each) environment.emplace_back(*each);
  environment.push_back("NOTIFY_SOCKET=" + socket_path);
  environment.push_back("VARN_DATA_DIR=" + (folder / "data").string());
  environment.push_back("VARN_LOG_DIR=" + (folder / "log").string());
  environment.push_back("VARN_MACHINE_SETTINGS=" + (folder / "machine.ini").string());
  environment.push_back("VARN_USER_SETTINGS=" + (folder / "user.ini").string());
  std::vector<char*> envp;
  for (std::string& each : environment) envp.push_back(each.data());
  envp.push_back(nullptr);

  std::vector<std::string> arguments = {VARN_QMV_PROGRAM, "-port:0", "--http-address=127.0.0.1"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& each : arguments) argv.push_back(each.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, VARN_QMV_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// The exit status, or -1 when the program did not end within the time.
int WaitForExit(pid_t pid, std::chrono::seconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    ::usleep(20'000);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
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
  EXPECT_TRUE(notifications.WaitFor("STOPPING=1", seen)) << Joined(seen);
  EXPECT_TRUE(notifications.WaitFor("STATUS=Stopped", seen)) << Joined(seen);
  EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 0);
}

// Arguments that would overflow the server's argument buffers: no server, exit code 1.
TEST(ServiceMode, RefusesToStartWithTooManyArguments) {
  TempFolder folder;
  const std::string socket_path = (folder / "notify.sock").string();
  NotifySocket notifications(socket_path);
  const pid_t pid = StartProgram(folder, socket_path, std::vector<std::string>(60, "--x"));
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitForExit(pid, std::chrono::seconds(20)), 1);
  std::vector<std::string> seen;
  // The program has ended: whatever it sent is already queued.
  EXPECT_FALSE(notifications.WaitFor("STATUS=Listening", seen, std::chrono::milliseconds(300))) << Joined(seen);
}

}  // namespace
