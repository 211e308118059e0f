// A table view of 100,000 rows on loopback: time and bytes of the first page (the
// application and its model built), of one scroll step that moves the drawn window by
// a screen and of a jump to the middle, and the resident memory a session holding its
// own 100,000-row model costs. The server runs in a child process, as webui_bench's.

#include "BenchServer.h"

#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WStandardItemModel.h>
#include <webui/WTableView.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 100000;
constexpr int kViewHeight = 400;  // pixels; rows are 20 px
constexpr int kRepeats = 10;
constexpr int kMemorySessions = 10;

// Three columns per row: a text, a number and a date-like text.
class ViewsApplication : public webui::WApplication {
 public:
  explicit ViewsApplication(const webui::WEnvironment& environment) : WApplication(environment) {
    auto model = std::make_shared<webui::WStandardItemModel>(0, 3);
    for (int column = 0; column < 3; ++column)
      model->setHeaderData(column, webui::Orientation::Horizontal, std::string("column ") + std::to_string(column));
    for (int i = 0; i < kRows; ++i) {
      webui::WStandardItem::Items row;
      row.push_back(std::make_unique<webui::WStandardItem>("document " + std::to_string(i)));
      row.push_back(std::make_unique<webui::WStandardItem>());
      row.back()->setData(i * 7 % 1000, webui::ItemDataRole::Display);
      row.push_back(std::make_unique<webui::WStandardItem>("2026-12-" + std::to_string(10 + i % 20)));
      model->appendRow(std::move(row));
    }
    auto* view = root()->addNew<webui::WTableView>();
    view->setObjectName("view");
    view->setHeight(kViewHeight);
    view->setModel(model);
  }
};

struct Sample {
  double milliseconds = 0;
  std::size_t bytes = 0;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void print(const char* what, const std::vector<Sample>& samples) {
  std::vector<double> times;
  for (const Sample& sample : samples) times.push_back(sample.milliseconds);
  std::printf("%-46s median %8.2f ms, %9zu bytes\n", what, median(times), samples.empty() ? 0 : samples.back().bytes);
}

template <class F>
Sample timed(F request) {
  auto start = Clock::now();
  std::size_t bytes = request();
  return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), bytes};
}

void measurePages(int port) {
  std::vector<Sample> first, step, jump;
  for (int i = 0; i < kRepeats; ++i) {
    bench::Client client(port);
    std::unique_ptr<bench::PageSession> page;
    first.push_back(timed([&] {
      page = std::make_unique<bench::PageSession>(client, "/");
      return page->page().size();
    }));
    const std::string view = page->widgetId("view");
    // One screen below the drawn window (viewport plus one screen each side) moves it.
    const int oneStep = 3 * kViewHeight;
    step.push_back(timed([&] {
      return page
          ->event("_s=scroll&_w=" + view + "&_st=" + std::to_string(oneStep) + "&_ch=" + std::to_string(kViewHeight))
          .body()
          .size();
    }));
    jump.push_back(timed([&] {
      return page
          ->event("_s=scroll&_w=" + view + "&_st=" + std::to_string(kRows / 2 * 20) +
                  "&_ch=" + std::to_string(kViewHeight))
          .body()
          .size();
    }));
    page->bye();  // each page holds its own model: free it before the next one
  }
  print("first page (application and model built)", first);
  print("scroll step of one screen (window moves)", step);
  print("scroll jump to row 50,000", jump);
}

void measureMemory(const bench::ServerChild& server) {
  const long before = bench::residentKiB(server.pid);
  std::vector<std::unique_ptr<bench::Client>> clients;
  std::vector<std::unique_ptr<bench::PageSession>> pages;
  for (int i = 0; i < kMemorySessions; ++i) {
    clients.push_back(std::make_unique<bench::Client>(server.port));
    pages.push_back(std::make_unique<bench::PageSession>(*clients.back(), "/"));
    pages.back()->event("_s=scroll&_w=" + pages.back()->widgetId("view") + "&_st=0&_ch=400");  // live, not unconfirmed
  }
  const long after = bench::residentKiB(server.pid);
  std::printf("memory per session holding a %d-row model: %8.0f KiB (%d more sessions, resident %ld MiB)\n", kRows,
              static_cast<double>(after - before) / kMemorySessions, kMemorySessions, after / 1024);
  for (auto& page : pages) page->bye();
}

}  // namespace

int main() {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("webui_views_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "docroot");
  bench::ServerChild server = bench::startServer(
      folder, "<webui><session-timeout>900</session-timeout><bootstrap-timeout>900</bootstrap-timeout></webui>",
      [](webui::WServer& s) {
        s.addEntryPoint(webui::EntryPointType::Application, [](const webui::WEnvironment& environment) {
          return std::make_unique<ViewsApplication>(environment);
        });
      });
  if (server.port <= 0) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }
  std::printf("webui table view of %d rows on 127.0.0.1:%d\n", kRows, server.port);
  try {
    measureMemory(server);  // first, in a fresh process: freed memory would be reused
    measurePages(server.port);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench: %s\n", error.what());
  }
  bench::stopServer(server);
  std::filesystem::remove_all(folder);
  return 0;
}
