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

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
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

// The server child: prints its port on the pipe, runs until SIGTERM.
[[noreturn]] void runServer(int pipeOut, const std::filesystem::path& folder) {
  std::filesystem::path config = folder / "wt_config.xml";
  std::ofstream(config) << "<webui><session-timeout>900</session-timeout><bootstrap-timeout>900</bootstrap-timeout>"
                           "<max-sessions>20000</max-sessions></webui>";
  std::vector<std::string> arguments{"--http-address=127.0.0.1", "--http-port=0", "--docroot=" + (folder / "docroot").string(),
                                     "--config=" + config.string()};
  try {
    webui::WServer server("webui_bench", arguments);
    server.addEntryPoint(webui::EntryPointType::Application, [](const webui::WEnvironment& environment) {
      return std::make_unique<HelloApplication>(environment);
    });
    server.start();
    std::string port = std::to_string(server.httpPort()) + "\n";
    if (write(pipeOut, port.data(), port.size()) < 0) _exit(1);
    webui::WServer::waitForShutdown();
    server.stop();
  } catch (const std::exception& error) {
    std::cerr << "server: " << error.what() << "\n";
    _exit(1);
  }
  _exit(0);
}

// One keep-alive connection to the server.
class Client {
public:
  explicit Client(int port) : socket_(io_) {
    socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    socket_.set_option(tcp::no_delay(true));
  }
  http::response<http::string_body> send(http::verb method, const std::string& target,
                                         const std::vector<std::pair<std::string, std::string>>& headers = {},
                                         const std::string& body = {}) {
    http::request<http::string_body> request{method, target, 11};
    request.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers) request.set(name, value);
    request.body() = body;
    request.prepare_payload();
    http::write(socket_, request);
    http::response<http::string_body> response;
    http::read(socket_, buffer_, response);
    return response;
  }

private:
  net::io_context io_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
};

std::string match(const std::string& text, const std::string& pattern) {
  std::smatch found;
  return std::regex_search(text, found, std::regex(pattern)) ? found[1].str() : std::string();
}

// The server's CPU time (user + system) and resident memory, from /proc.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;
  long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

// Runs body(connection index) on n threads; returns what they counted.
template <class Body>
long onThreads(int n, Body body) {
  std::atomic<long> total{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) threads.emplace_back([&, i] { total += body(i); });
  for (auto& thread : threads) thread.join();
  return total;
}

// Creates count new sessions over 8 connections; returns how many were made (a 503 stops).
long newSessions(int port, long count, std::atomic<bool>& refused) {
  std::atomic<long> next{0};
  auto until = Clock::now() + kFillLimit;
  return onThreads(8, [&](int) {
    Client client(port);
    long made = 0;
    while (!refused && next++ < count && Clock::now() < until) {
      auto response = client.send(http::verb::get, "/");
      if (response.result_int() != 200) {
        refused = true;
        break;
      }
      ++made;
    }
    return made;
  });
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
  long added = live - (1000 + kTimedSessions);
  if (added > 0 && rssAtStart > 0)
    std::printf("resident memory per idle session: %.1f KB (%ld sessions, %ld MB in all)\n",
                (rssAtEnd - rssAtStart) * 1024.0 / 1000.0 / static_cast<double>(added), live, rssAtEnd / 1024);
}

void measureEvents(int port, pid_t server, int connections, bool report = true) {
  std::mutex mutex;
  std::vector<double> latencies;
  double cpuBefore = cpuSeconds(server);
  auto start = Clock::now();
  long events = onThreads(connections, [&](int) {
    Client client(port);
    auto page = client.send(http::verb::get, "/");
    std::string cookie = std::string(page[http::field::set_cookie]);
    cookie = cookie.substr(0, cookie.find(';'));
    std::string id = match(page.body(), "<meta name=\"webui-page\" content=\"([^\"]*)\">");
    std::string token = match(page.body(), "<meta name=\"webui-token\" content=\"([^\"]*)\">");
    std::string button = match(page.body(), "id=\"([a-z0-9]+)\"[^>]*data-name=\"greet\"");
    std::string field = match(page.body(), "<input id=\"([a-z0-9]+)\"");
    std::string ack = "0";
    std::vector<double> mine;
    auto until = Clock::now() + kMeasureTime;
    while (Clock::now() < until) {
      auto sent = Clock::now();
      auto reply = client.send(http::verb::post, "/_ev",
                               {{"Cookie", cookie}, {"X-Webui-Page", id}, {"X-Webui-Token", token},
                                {"X-Webui-Ack", ack}, {"Origin", "http://127.0.0.1"},
                                {"Content-Type", "application/x-www-form-urlencoded"}},
                               "_s=click&_w=" + button + "&v." + field + "=bench" + std::to_string(mine.size()));
      mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      std::string last;
      std::string::size_type at = reply.body().rfind("data-seq=\"");
      if (at != std::string::npos) last = reply.body().substr(at + 10, reply.body().find('"', at + 10) - at - 10);
      if (!last.empty()) ack = last;
    }
    std::lock_guard lock(mutex);
    latencies.insert(latencies.end(), mine.begin(), mine.end());
    return static_cast<long>(mine.size());
  });
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double cpu = cpuSeconds(server) - cpuBefore;
  if (!report) return;
  std::sort(latencies.begin(), latencies.end());
  auto percentile = [&](double p) { return latencies.empty() ? 0.0 : latencies[static_cast<std::size_t>(p * (latencies.size() - 1))]; };
  std::printf("events at %2d connections: %8.0f round trips/s, p50 %6.0f us, p99 %6.0f us, server CPU %5.0f us/event\n",
              connections, events / seconds, percentile(0.5), percentile(0.99), cpu * 1e6 / std::max(1L, events));
}

void measureStatic(int port) {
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
  std::printf("static 1 KiB file at 64 connections (no access log): %8.0f requests/s\n", requests / seconds);
}

}  // namespace

int main() {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("webui_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "docroot");
  std::ofstream(folder / "docroot" / "one-kib.txt") << std::string(1024, 'k');
  int fds[2];
  if (pipe(fds) != 0) return 1;
  pid_t server = fork();
  if (server == 0) {
    close(fds[0]);
    runServer(fds[1], folder);
  }
  close(fds[1]);
  char text[32] = {};
  ssize_t got = read(fds[0], text, sizeof text - 1);
  int port = got > 0 ? std::atoi(text) : 0;
  if (port <= 0) {
    std::cerr << "the server did not start\n";
    return 1;
  }
  std::printf("webui on 127.0.0.1:%d, %u cores\n", port, std::thread::hardware_concurrency());
  try {
    measureEvents(port, server, 8, false);  // warm-up
    measureEvents(port, server, 8);
    measureEvents(port, server, 14);
    measureStatic(port);
    measureSessions(port, server);
  } catch (const std::exception& error) {
    std::cerr << "bench: " << error.what() << "\n";
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::filesystem::remove_all(folder);
  return 0;
}
