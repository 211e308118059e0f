/*
 * Starts a program with its output and error tied to one pipe, reads that pipe until it ends or
 * the deadline passes, then collects the exit status. Reading comes before waiting because a child
 * that fills the pipe would block in its write and not exit. One deadline covers both phases, and
 * passing it kills the process group that Spawn set up.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace {

// Reads what is there; false at the end of the output.
bool ReadAvailable(int fd, std::string& output) {
  char buffer[4096];
  ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) output.append(buffer, static_cast<size_t>(got));
  // An interrupted read counts as still open, so the caller polls again.
  return got > 0 || (got < 0 && errno == EINTR);
}

pid_t Spawn(const std::vector<std::string>& arguments, int write_end, int read_end) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, read_end);
  // Descriptors made by dup2 do not inherit close-on-exec, so 1 and 2 survive although the pipe
  // itself was opened with O_CLOEXEC.
  posix_spawn_file_actions_adddup2(&actions, write_end, 1);
  posix_spawn_file_actions_adddup2(&actions, write_end, 2);
  posix_spawn_file_actions_addclose(&actions, write_end);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child the leader of a new group numbered by its pid, which is what
  // kill(-pid) relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed ? -1 : pid;
}

}  // namespace

int ExecuteProcAndPrint(const std::vector<std::string>& arguments, int timeout_ms, std::string& output) {
  output.clear();
  if (arguments.empty()) return kProcNotStarted;
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return kProcNotStarted;
  pid_t pid = Spawn(arguments, pipe_fds[1], pipe_fds[0]);
  // The parent must drop its own write end, or the pipe would not report its end after the child
  // exits.
  close(pipe_fds[1]);
  if (pid < 0) {
    close(pipe_fds[0]);
    return kProcNotStarted;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timed_out = false;
  for (bool open = true; open;) {
    int wait_ms = -1;
    if (timeout_ms > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The cast cuts to whole milliseconds, so less than one left counts as the limit reached.
      if (left.count() <= 0) {
        timed_out = true;
        break;
      }
      wait_ms = static_cast<int>(left.count());
    }
    pollfd poll_fd{pipe_fds[0], POLLIN, 0};
    int ready = poll(&poll_fd, 1, wait_ms);
    if (ready > 0) open = ReadAvailable(pipe_fds[0], output);
    if (ready < 0 && errno != EINTR) break;
  }
  close(pipe_fds[0]);
  if (timed_out) kill(-pid, SIGKILL);
  int status = 0;
  // A program that closed its output but goes on running is waited for up to the limit.
  while (!timed_out) {
    // With a limit the loop looks again every 10 ms; without one the call blocks until the child
    // ends.
    pid_t done = waitpid(pid, &status, timeout_ms > 0 ? WNOHANG : 0);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return kProcNotStarted;
    if (timeout_ms > 0 && std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      kill(-pid, SIGKILL);
    } else if (timeout_ms > 0) {
      usleep(10000);
    }
  }
  if (timed_out) {
    // The killed child still has to be reaped, or it would remain as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return kProcTimedOut;
  }
  // An end by a signal carries no exit code and is reported as kProcNotStarted.
  return WIFEXITED(status) ? WEXITSTATUS(status) : kProcNotStarted;
}
