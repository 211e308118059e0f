// The web server's login page under new-session load: varn_qmv of this build runs in a
// child process on a fresh data folder and every GET / builds a whole session. Measured
// with 16 keep-alive connections on loopback: new pages per second and the server's CPU
// per new page from 0 to 10,000 live pages, the resident memory per idle login page, and
// the open files and threads of the server with 10,000 live pages beside those of the
// same server before the first page. The figures of the server before sessions ran on a
// pool of threads come from a profile of an earlier build, printed as "recorded".

#include "BenchServer.h"

#include <fcntl.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#ifndef VARN_QMV_PROGRAM
#error "VARN_QMV_PROGRAM names the varn_qmv program of the build"
#endif
#ifndef VARN_BENCH_DOCROOT
#error "VARN_BENCH_DOCROOT names the build's docroot"
#endif

namespace {

namespace fs = std::filesystem;
namespace http = bench::http;
using bench::Client;
using Clock = std::chrono::steady_clock;

constexpr int kConnections = 16;
constexpr long kTimedPages = 1000;
constexpr long kLevels[] = {0, 1000, 2500, 5000, 10000};
constexpr auto kStartLimit = std::chrono::seconds(30);
constexpr auto kFillLimit = std::chrono::seconds(120);

// The flood limits raised, so that one client address may hold 10,000 unconfirmed pages.
const char* kConfig =
    "<webui><session-timeout>900</session-timeout><bootstrap-timeout>900</bootstrap-timeout>"
    "<max-sessions>20000</max-sessions><max-unconfirmed-sessions>20000</max-unconfirmed-sessions>"
    "<max-unconfirmed-per-address>20000</max-unconfirmed-per-address></webui>";

struct Program {
  pid_t pid = -1;
  int port = 0;
};

// Starts varn_qmv in console mode on a free port with its data folder in `folder`;
// returns once it prints its port (port 0 when it did not).
Program startProgram(const fs::path& folder) {
  fs::create_directories(folder);
  std::ofstream(folder / "wt_config.xml") << kConfig;
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    setenv("VARN_DATA_DIR", (folder / "data").c_str(), 1);
    setenv("VARN_LOG_DIR", (folder / "log").c_str(), 1);
    setenv("VARN_MACHINE_SETTINGS", (folder / "machine.ini").c_str(), 1);
    setenv("VARN_USER_SETTINGS", (folder / "user.ini").c_str(), 1);
    setenv("VARN_ADMIN_PASSWORD", "Bench-Admin-1", 1);
    setenv("VARN_PWHASH_LEVEL", "min", 1);
    unsetenv("VARN_DB");
    std::string config = "--config=" + (folder / "wt_config.xml").string();
    std::string docroot = std::string("--docroot=") + VARN_BENCH_DOCROOT;
    execl(VARN_QMV_PROGRAM, VARN_QMV_PROGRAM, "runasexe", "-port:0", "--http-address=127.0.0.1", config.c_str(),
          docroot.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // The console keeps writing; a reader drains it so that the server never blocks on it.
  std::string output;
  auto until = Clock::now() + kStartLimit;
  char chunk[4096];
  std::string port;
  while (Clock::now() < until && port.empty()) {
    ssize_t got = read(fds[0], chunk, sizeof chunk);
    if (got <= 0) break;
    output.append(chunk, static_cast<std::size_t>(got));
    port = bench::match(output, "Listening on port ([0-9]+)");
  }
  std::thread([fd = fds[0]] {
    char rest[4096];
    while (read(fd, rest, sizeof rest) > 0) {
    }
    close(fd);
  }).detach();
  return {pid, port.empty() ? 0 : std::stoi(port)};
}

// The server's open descriptors by kind: "socket", "file" (with the database files among
// them), "pipe", "other".
std::map<std::string, long> openFiles(pid_t pid) {
  std::map<std::string, long> kinds;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::string target = fs::read_symlink(entry.path(), error).string();
    std::string kind = target.starts_with("socket:") ? "socket"
                       : target.starts_with("pipe:") ? "pipe"
                       : target.starts_with("/")     ? "file"
                                                     : "other";
    ++kinds[kind];
    if (target.find(".db") != std::string::npos) ++kinds["database"];
  }
  return kinds;
}

std::string describe(const std::map<std::string, long>& kinds) {
  long all = 0;
  for (const auto& [kind, count] : kinds)
    if (kind != "database") all += count;
  std::string text = std::to_string(all) + " (";
  for (const auto& [kind, count] : kinds) text += kind + " " + std::to_string(count) + ", ";
  text.resize(text.size() - 2);
  return text + ")";
}

// Loads count login pages over 16 connections; returns how many came back whole, with the
// password field (a page that could not be built, such as one without a database
// connection, stops the run).
long newPages(int port, long count, std::atomic<bool>& refused) {
  return bench::newPages(port, kConnections, count, refused, Clock::now() + kFillLimit, [](const std::string& body) {
    return body.find("data-name=\"password\"") != std::string::npos;
  });
}

void printRecorded() {
  std::printf(
      "recorded before (one thread and one SQLite connection per page, same machine):\n"
      "  new login pages 310-680 /s; server CPU 3.5-4.6 ms per page at 1-4 connections, 15-17 ms at 16\n"
      "  resident memory about 220 KB per idle login page; 10,019 threads at 10,000 pages\n"
      "  two open files per page (fails at about 500 pages with 1,024 open files); every new page\n"
      "  refused at 10,000 pages\n"
      "recorded before the page kept the parameters it shows (same machine, other builds at work):\n"
      "  server CPU 810-1,010 us per page at 16 connections, 1,600-2,450 pages/s\n"
      "targets: at least 3,000 /s flat within 20 %% to 10,000 live pages, at most 0.5 ms CPU per page,\n"
      "  at most 64 KB per idle page\n");
}

void measure(const Program& server) {
  auto filesAtStart = openFiles(server.pid);
  long threadsAtStart = bench::threadCount(server.pid);
  long rssAtStart = bench::residentKiB(server.pid);
  long live = 0;
  long rssAt1000 = 0;
  long livePastRss = 0;
  std::atomic<bool> refused{false};
  std::vector<double> rates;
  for (long level : kLevels) {
    if (live < level) live += newPages(server.port, level - live, refused);
    if (refused) break;
    if (level == 1000) rssAt1000 = bench::residentKiB(server.pid), livePastRss = live;
    double cpuBefore = bench::cpuSeconds(server.pid);
    auto start = Clock::now();
    long made = newPages(server.port, kTimedPages, refused);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu = bench::cpuSeconds(server.pid) - cpuBefore;
    rates.push_back(made / seconds);
    std::printf("new login pages with %5ld live, %d connections: %7.0f /s, server CPU %6.0f us per page\n", live,
                kConnections, made / seconds, cpu * 1e6 / static_cast<double>(std::max(1L, made)));
    live += made;
    if (refused) break;
  }
  if (refused) std::printf("new login pages refused, or not whole, at %ld live pages\n", live);
  if (rates.size() > 1) {
    auto [low, high] = std::minmax_element(rates.begin(), rates.end());
    std::printf("spread of the rates from 0 to %ld live pages: %.0f %% (lowest %.0f /s, highest %.0f /s)\n", live,
                (*high - *low) * 100.0 / *high, *low, *high);
  }
  long rssAtEnd = bench::residentKiB(server.pid);
  long added = live - livePastRss;
  if (rssAt1000 > 0 && added > 0)
    std::printf("resident memory per idle login page: %.1f KB (%ld MB with %ld pages, %ld MB at start)\n",
                (rssAtEnd - rssAt1000) * 1024.0 / 1000.0 / static_cast<double>(added), rssAtEnd / 1024, live,
                rssAtStart / 1024);
  std::printf("open files with %5ld live pages: %s\n", live, describe(openFiles(server.pid)).c_str());
  std::printf("open files before the first page: %s\n", describe(filesAtStart).c_str());
  std::printf("threads with %5ld live pages: %ld; before the first page: %ld\n", live, bench::threadCount(server.pid),
              threadsAtStart);
}

}  // namespace

int main() {
  fs::path folder = fs::temp_directory_path() / ("qmv_login_bench_" + std::to_string(getpid()));
  Program server = startProgram(folder);
  if (server.port <= 0) {
    std::cerr << "varn_qmv did not start\n";
    bench::stopServer({server.pid, 0});
    fs::remove_all(folder);
    return 1;
  }
  std::printf("varn_qmv on 127.0.0.1:%d, %u cores\n", server.port, std::thread::hardware_concurrency());
  printRecorded();
  try {
    measure(server);
  } catch (const std::exception& error) {
    std::cerr << "bench: " << error.what() << "\n";
  }
  bench::stopServer({server.pid, server.port});
  fs::remove_all(folder);
  return 0;
}
