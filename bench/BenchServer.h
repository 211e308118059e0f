#pragma once
// Shared by the web kit benchmarks: a kit server in a child process (so that its CPU
// and memory are its own), a keep-alive Beast client, and small readers of replies and
// of /proc.

#include <webui/WServer.h>

#include <utility>  // before Asio, which uses std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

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

inline std::string match(const std::string& text, const std::string& pattern) {
  std::smatch found;
  return std::regex_search(text, found, std::regex(pattern)) ? found[1].str() : std::string();
}

// A number of the process' /proc status, such as "VmRSS:" (KiB) or "Threads:".
inline long statusNumber(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  return 0;
}

inline long residentKiB(pid_t pid) { return statusNumber(pid, "VmRSS:"); }

// The process' CPU time (user + system) so far, from /proc.
inline double cpuSeconds(pid_t pid) {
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

// Runs body(connection index) on n threads; returns what they counted.
template <class Body>
long onThreads(int n, Body body) {
  std::atomic<long> total{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < n; ++i) threads.emplace_back([&, i] { total += body(i); });
  for (auto& thread : threads) thread.join();
  return total;
}

inline long threadCount(pid_t pid) { return statusNumber(pid, "Threads:"); }

// GETs "/" count times over `connections` keep-alive connections, each a new page; returns
// how many came back 200 (and, with `whole`, with a body it accepts). A refusal sets
// `refused` and stops them all, and so does the time.
inline long newPages(int port, int connections, long count, std::atomic<bool>& refused,
                     std::chrono::steady_clock::time_point until,
                     const std::function<bool(const std::string& body)>& whole = nullptr) {
  std::atomic<long> next{0};
  return onThreads(connections, [&](int) {
    Client client(port);
    long made = 0;
    while (!refused && next++ < count && std::chrono::steady_clock::now() < until) {
      auto response = client.send(http::verb::get, "/");
      if (response.result_int() != 200 || (whole && !whole(response.body()))) {
        refused = true;
        break;
      }
      ++made;
    }
    return made;
  });
}

// One application page over a client: the first page's cookie, page id and token, and
// the acknowledgement of the last batch, as the glue sends them with every event.
class PageSession {
 public:
  // GETs target; the page's body is kept for reading widget ids.
  PageSession(Client& client, const std::string& target) : client_(client) {
    auto page = client.send(http::verb::get, target);
    body_ = std::move(page.body());
    cookie_ = std::string(page[http::field::set_cookie]);
    cookie_ = cookie_.substr(0, cookie_.find(';'));
    id_ = match(body_, "<meta name=\"webui-page\" content=\"([^\"]*)\">");
    token_ = match(body_, "<meta name=\"webui-token\" content=\"([^\"]*)\">");
  }
  const std::string& page() const { return body_; }
  // The id of the element with this data-name in the first page.
  std::string widgetId(const std::string& name) const {
    return match(body_, "id=\"([a-z0-9]+)\"[^>]*data-name=\"" + name + "\"");
  }
  // Posts one event (form-encoded parameters); remembers the reply's last batch.
  http::response<http::string_body> event(const std::string& parameters) { return eventOn(client_, parameters); }
  // The same request, cookie, page and token included, over another client (of another server).
  http::response<http::string_body> eventOn(Client& client, const std::string& parameters) {
    auto reply = client.send(http::verb::post, "/_ev",
                             {{"Cookie", cookie_},
                              {"X-Webui-Page", id_},
                              {"X-Webui-Token", token_},
                              {"X-Webui-Ack", ack_},
                              {"Origin", "http://127.0.0.1"},
                              {"Content-Type", "application/x-www-form-urlencoded"}},
                             parameters);
    std::string::size_type at = reply.body().rfind("data-seq=\"");
    if (at != std::string::npos) ack_ = reply.body().substr(at + 10, reply.body().find('"', at + 10) - at - 10);
    return reply;
  }

  // Ends the page at once, as the glue's beacon on pagehide does.
  void bye() {
    client_.send(
        http::verb::post, "/_bye",
        {{"Origin", "http://127.0.0.1"}, {"Cookie", cookie_}, {"Content-Type", "application/x-www-form-urlencoded"}},
        "page=" + id_ + "&token=" + token_);
  }

 private:
  Client& client_;
  std::string body_;
  std::string cookie_;
  std::string id_;
  std::string token_;
  std::string ack_ = "0";
};

struct ServerChild {
  pid_t pid = -1;
  int port = 0;
};

// Forks a child that runs serve(fd) and writes its port to fd once it listens; returns
// when the port came (port 0 when the child ended first).
inline ServerChild forkServer(const std::function<void(int portFd)>& serve) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    try {
      serve(fds[1]);
    } catch (const std::exception& error) {
      std::cerr << "server: " << error.what() << "\n";
      _exit(1);
    }
    _exit(0);
  }
  close(fds[1]);
  char text[32] = {};
  ssize_t got = read(fds[0], text, sizeof text - 1);
  close(fds[0]);
  return {pid, got > 0 ? std::atoi(text) : 0};
}

// In the child of forkServer: tells the parent the port.
inline void announcePort(int portFd, int port) {
  std::string text = std::to_string(port) + "\n";
  if (write(portFd, text.data(), text.size()) < 0) _exit(1);
  close(portFd);
}

// Forks a server on 127.0.0.1 (port 0) with the given wt_config.xml text, its docroot in
// folder/docroot; setup adds the entry points. The port is 0 when it did not start.
inline ServerChild startServer(const std::filesystem::path& folder, const std::string& config,
                               const std::function<void(webui::WServer&)>& setup) {
  return forkServer([&](int portFd) {
    std::filesystem::path configFile = folder / "wt_config.xml";
    std::ofstream(configFile) << config;
    std::vector<std::string> arguments{"--http-address=127.0.0.1", "--http-port=0",
                                       "--docroot=" + (folder / "docroot").string(), "--config=" + configFile.string()};
    webui::WServer server("bench", arguments);
    setup(server);
    server.start();
    announcePort(portFd, server.httpPort());
    webui::WServer::waitForShutdown();
    server.stop();
  });
}

inline void stopServer(const ServerChild& server) {
  if (server.pid <= 0) return;
  kill(server.pid, SIGTERM);
  waitpid(server.pid, nullptr, 0);
}

}  // namespace bench
