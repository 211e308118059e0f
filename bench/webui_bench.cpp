// The web kit under load on loopback, measured as Wt's figures are: new sessions per
// second with 0, 1,000 and 10,000 live sessions, event round trips per second and their
// latency at 8 and 14 connections, server CPU per event, resident memory per idle
// session of a hello page, and static 1 KiB files per second at 64 connections. The
// server runs in a child process so that its CPU and memory are its own; the client is
// Beast over keep-alive connections. Every request goes to 127.0.0.1, bounded in count
// and time.

#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WLineEdit.h>
#include <webui/WPushButton.h>
#include <webui/WServer.h>
#include <webui/WText.h>

#include "BareServer.h"
#include "BenchServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using bench::Client;
using bench::cpuSeconds;
using bench::onThreads;
namespace http = bench::http;
using bench::match;
using bench::residentKiB;
using bench::threadCount;
using Clock = std::chrono::steady_clock;

constexpr auto kMeasureTime = std::chrono::seconds(5);
constexpr auto kFillLimit = std::chrono::seconds(120);
constexpr int kTimedSessions = 500;

// Wt's hello example: a name field, a button and a greeting.
class HelloApplication : public webui::WApplication {
 public:
  explicit HelloApplication(const webui::WEnvironment& environment) : WApplication(environment) {
    setTitle("Hello world");
    root()->addNew<webui::WText>("Your name, please ? ");
    auto* name = root()->addNew<webui::WLineEdit>();
    auto* button = root()->addNew<webui::WPushButton>("Greet me.");
    button->setObjectName("greet");
    auto* greeting = root()->addNew<webui::WText>();
    button->clicked().connect([name, greeting] { greeting->setText("Hello there, " + name->text()); });
  }
};

// Creates count new sessions over 8 connections; returns how many were made (a 503 stops).
long newSessions(int port, long count, std::atomic<bool>& refused) {
  return bench::newPages(port, 8, count, refused, Clock::now() + kFillLimit);
}

void measureSessions(int port, pid_t server) {
  std::atomic<bool> refused{false};
  long live = 0;
  long rssAtStart = 0;
  for (long level : {0L, 1000L, 10000L}) {
    if (live < level) live += newSessions(port, level - live, refused);
    if (refused) {
      std::printf("new sessions: refused at %ld live sessions (threads or memory ran out)\n", live);
      break;
    }
    if (level == 1000) rssAtStart = residentKiB(server);
    auto start = Clock::now();
    long made = newSessions(port, kTimedSessions, refused);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("new sessions with %5ld live: %8.0f /s (%ld in %.2f s)\n", live, made / seconds, made, seconds);
    live += made;
  }
  long rssAtEnd = residentKiB(server);
  std::printf("server threads with %ld idle live sessions: %ld\n", live, threadCount(server));
  long added = live - (1000 + kTimedSessions);
  if (added > 0 && rssAtStart > 0)
    std::printf("resident memory per idle session: %.1f KB (%ld sessions, %ld MB in all)\n",
                (rssAtEnd - rssAtStart) * 1024.0 / 1000.0 / static_cast<double>(added), live, rssAtEnd / 1024);
}

// What a load of round trips gave: their count, wall time, the server's CPU and latencies.
struct Load {
  long count = 0;
  double seconds = 0;
  double cpu = 0;
  std::vector<double> latencies;  // microseconds, sorted

  double rate() const { return count / seconds; }
  double cpuPerTrip() const { return cpu * 1e6 / static_cast<double>(std::max(1L, count)); }
  double percentile(double p) const {
    return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(p * (latencies.size() - 1))];
  }
};

// Round trips over `connections` threads for kMeasureTime: each thread gets its own trip
// from connect() (its connection set up) and runs it as often as it can.
Load measureLoad(pid_t server, int connections, const std::function<std::function<void()>()>& connect) {
  std::mutex mutex;
  Load load;
  double cpuBefore = cpuSeconds(server);
  auto start = Clock::now();
  load.count = onThreads(connections, [&](int) {
    std::function<void()> trip = connect();
    std::vector<double> mine;
    auto until = Clock::now() + kMeasureTime;
    while (Clock::now() < until) {
      auto sent = Clock::now();
      trip();
      mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
    }
    std::lock_guard lock(mutex);
    load.latencies.insert(load.latencies.end(), mine.begin(), mine.end());
    return static_cast<long>(mine.size());
  });
  load.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  load.cpu = cpuSeconds(server) - cpuBefore;
  std::sort(load.latencies.begin(), load.latencies.end());
  return load;
}

// One hello page on its own connection, and the parameters of a click on its button.
struct HelloPage {
  explicit HelloPage(int port) : client(port), page(client, "/") {
    std::string button = page.widgetId("greet");
    std::string field = match(page.page(), "<input id=\"([a-z0-9]+)\"");
    prefix = "_s=click&_w=" + button + "&v." + field + "=bench";
  }
  // The click's parameters; the typed name grows a little, as a person's would.
  std::string click() { return prefix + std::to_string(clicks++ % 1000); }

  Client client;
  bench::PageSession page;
  std::string prefix;
  long clicks = 0;
};

Load measureEvents(int port, pid_t server, int connections) {
  return measureLoad(server, connections, [port] {
    auto hello = std::make_shared<HelloPage>(port);
    return [hello] { hello->page.event(hello->click()); };
  });
}

void printEvents(int connections, const Load& load) {
  std::printf("events at %2d connections: %8.0f round trips/s, p50 %6.0f us, p99 %6.0f us, server CPU %5.0f us/event\n",
              connections, load.rate(), load.percentile(0.5), load.percentile(0.99), load.cpuPerTrip());
}

// The same requests as the events (a page's cookie, token and click parameters, sent over a
// connection of their own) to a bare Beast server that answers each with a copy of an event's
// reply: the HTTP floor under the kit's cost.
Load measureBare(int kitPort, pid_t bare, int barePort, int connections) {
  return measureLoad(bare, connections, [kitPort, barePort] {
    auto hello = std::make_shared<HelloPage>(kitPort);
    auto client = std::make_shared<Client>(barePort);
    return [hello, client] { hello->page.eventOn(*client, hello->click()); };
  });
}

// Events and the bare server's requests at 8 connections, one after the other under the
// same load, and their ratio.
void measureEventsAgainstBare(int port, pid_t server) {
  Load events = measureEvents(port, server, 8);
  printEvents(8, events);
  HelloPage sample(port);
  bench::ServerChild bare = bench::startBareServer(bench::bareReplyOf(sample.page.event(sample.click())));
  if (bare.port <= 0) {
    std::printf("the bare server did not start\n");
    return;
  }
  measureBare(port, bare.pid, bare.port, 8);  // warm-up
  Load floor = measureBare(port, bare.pid, bare.port, 8);
  bench::stopServer(bare);
  std::printf(
      "bare Beast server, same requests and replies at  8 connections: %8.0f round trips/s, p50 %6.0f us, "
      "server CPU %5.1f us/request\n",
      floor.rate(), floor.percentile(0.5), floor.cpuPerTrip());
  std::printf("kit CPU per event / bare CPU per request: %.2f (target <= 2)\n",
              events.cpuPerTrip() / std::max(0.001, floor.cpuPerTrip()));
}

void measureStatic(int port, pid_t server) {
  double cpuBefore = cpuSeconds(server);
  auto start = Clock::now();
  long requests = onThreads(64, [&](int) {
    Client client(port);
    long done = 0;
    auto until = Clock::now() + kMeasureTime;
    while (Clock::now() < until) {
      auto response = client.send(http::verb::get, "/one-kib.txt");
      if (response.result_int() != 200 || response.body().size() != 1024) return done;
      ++done;
    }
    return done;
  });
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double cpu = cpuSeconds(server) - cpuBefore;
  std::printf("static 1 KiB file at 64 connections (no access log): %8.0f requests/s, server CPU %5.0f us/request\n",
              requests / seconds, cpu * 1e6 / std::max(1L, requests));
}

// Wt is not on this machine: its figures, and the kit's before its sessions ran on a pool,
// are those recorded side by side in one earlier run with wrk.
void printRecorded() {
  std::printf(
      "recorded (wrk, same machine, one earlier run): Wt 4.14 hello | this kit's hello before\n"
      "  events at 8 connections: 13,000-14,000 /s, p50 0.42 ms, ~200 us CPU | 3,200-3,500 /s, p50 2.3 ms, ~600 us\n"
      "  static 1 KiB at 64 connections: 73,000-81,000 /s, 90 us | 59,000-60,000 /s, 160 us\n"
      "  new sessions: 3,000 /s falling to 155 /s by 5,000 live | 2,000-2,200 /s flat to 5,000 live\n"
      "recorded (this bench, three runs beside other builds): this kit before events ran on the thread that\n"
      "  read them: 4,500-32,000 round trips/s at 8 connections, 200-265 us CPU per event, 7.5-8.8 x the bare\n"
      "  server's 25-30 us per request\n"
      "targets: events at 8 connections >= 15,000 /s (now > 25,000 /s), p99 < 5 ms, <= 120 us CPU and <= 2 x the bare\n"
      "  server's CPU per request; static >= 80,000 /s, <= 90 us\n");
}

}  // namespace

int main() {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("webui_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "docroot");
  std::ofstream(folder / "docroot" / "one-kib.txt") << std::string(1024, 'k');
  const std::string config =
      "<webui><session-timeout>900</session-timeout><bootstrap-timeout>900</bootstrap-timeout>"
      "<max-sessions>20000</max-sessions><max-unconfirmed-sessions>20000</max-unconfirmed-sessions>"
      "<max-unconfirmed-per-address>20000</max-unconfirmed-per-address></webui>";
  bench::ServerChild child = bench::startServer(folder, config, [](webui::WServer& server) {
    server.addEntryPoint(webui::EntryPointType::Application, [](const webui::WEnvironment& environment) {
      return std::make_unique<HelloApplication>(environment);
    });
  });
  const pid_t server = child.pid;
  const int port = child.port;
  if (port <= 0) {
    std::cerr << "the server did not start\n";
    return 1;
  }
  std::printf("webui on 127.0.0.1:%d, %u cores\n", port, std::thread::hardware_concurrency());
  printRecorded();
  try {
    measureEvents(port, server, 8);  // warm-up
    measureEventsAgainstBare(port, server);
    printEvents(14, measureEvents(port, server, 14));
    measureStatic(port, server);
    measureSessions(port, server);
  } catch (const std::exception& error) {
    std::cerr << "bench: " << error.what() << "\n";
  }
  bench::stopServer(child);
  std::filesystem::remove_all(folder);
  return 0;
}
