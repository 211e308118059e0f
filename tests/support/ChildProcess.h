#pragma once
// Programs that a test starts: spawned with extra environment and their standard output in
// a file, the port they report, and waiting for their end.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// The exit status, or -1 when the program did not end within the time (it is killed then).
inline int WaitForExit(pid_t pid, std::chrono::seconds timeout) {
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

// A started program whose standard output and error go to `output_path`.
class ChildProgram {
 public:
  ChildProgram(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extra_env, std::string output_path)
      : output_path_(std::move(output_path)) {
    // The extra settings replace inherited ones of the same name: getenv takes the first. An
    // entry without "=" (a bare name) removes that variable.
    std::vector<std::string> environment;
    for (const std::string& extra : extra_env)
      if (extra.find('=') != std::string::npos) environment.push_back(extra);
    for (char** each = environ; *each; ++each) {
      const std::string inherited = *each;
      const std::string name = inherited.substr(0, inherited.find('=') + 1);
      bool replaced = false;
      for (const std::string& extra : extra_env) replaced = replaced || extra.starts_with(name) || extra + "=" == name;
      if (!replaced) environment.push_back(inherited);
    }
    std::vector<char*> envp;
    for (std::string& each : environment) envp.push_back(each.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& each : arguments) argv.push_back(each.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProgram() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  pid_t pid() const { return pid_; }
  std::string Output() const {
    std::ifstream file(output_path_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Waits until the output holds `pattern` and gives its first group; empty after the time
  // or once the program has ended.
  std::string WaitForOutput(const std::string& pattern, std::chrono::seconds timeout = std::chrono::seconds(30)) {
    const std::regex expression(pattern);
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      std::smatch match;
      const std::string text = Output();
      if (std::regex_search(text, match, expression)) return match.size() > 1 ? match[1].str() : match[0].str();
      int status = 0;
      if (!ended_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      if (ended_) return {};
      ::usleep(20'000);
    }
    return {};
  }
  int Wait(std::chrono::seconds timeout = std::chrono::seconds(30)) {
    if (!ended_) exit_code_ = WaitForExit(pid_, timeout);
    ended_ = true;
    return exit_code_;
  }
  void Signal(int signal) { ::kill(pid_, signal); }

 private:
  std::string output_path_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
};
