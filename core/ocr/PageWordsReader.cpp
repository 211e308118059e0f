#include "PageWordsReader.h"

#include "TesseractEngine.h"
#include "files/AtomicFile.h"
#include "image/PageImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

cv::Mat GreyPage(const std::string& path) {
  cv::Mat image = LoadPageImage(path, 0);
  if (image.empty()) throw std::runtime_error("Cannot read the image " + path);
  if (image.channels() == 1) return image;
  cv::Mat grey;
  cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

// What the threads share: the next page to take, the stop flag and the finished pages.
struct Shared {
  explicit Shared(const std::vector<PageWordsReader::Page>& all) : pages(all) {}
  const std::vector<PageWordsReader::Page>& pages;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<PageWordsReader::Done> done;
  int running = 0;
};

// The thread's engine for the languages, made the first time they are asked for.
TesseractEngine* EngineFor(std::map<std::string, std::unique_ptr<TesseractEngine>>& engines,
                           const std::string& languages, std::string& error) {
  auto found = engines.find(languages);
  if (found != engines.end()) return found->second.get();
  try {
    return engines.emplace(languages, std::make_unique<TesseractEngine>(languages)).first->second.get();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

void ReadPages(Shared& shared, const std::string& languages) {
  std::map<std::string, std::unique_ptr<TesseractEngine>> engines;
  for (size_t index; !shared.stop && (index = shared.next++) < shared.pages.size();) {
    const auto& page = shared.pages[index];
    PageWordsReader::Done result{index, ""};
    if (TesseractEngine* engine =
            EngineFor(engines, page.languages.empty() ? languages : page.languages, result.error)) {
      try {
        const int dpi = page.dpi > 0 ? page.dpi : static_cast<int>(ReadPageImageInfo(page.image).x_resolution + 0.5);
        WriteFileAtomically(page.words, engine->Hocr(GreyPage(page.image), dpi));
      } catch (const std::exception& e) {
        result.error = e.what();
      }
    }
    std::lock_guard lock(shared.mutex);
    shared.done.push_back(std::move(result));
    shared.changed.notify_all();
  }
  std::lock_guard lock(shared.mutex);
  --shared.running;
  shared.changed.notify_all();
}

}  // namespace

PageWordsReader::PageWordsReader(int threads, std::string languages)
    : threads_(std::max(1, threads)), languages_(std::move(languages)) {}

int PageWordsReader::Run(const std::vector<Page>& pages, const std::function<void(const Done&)>& on_done,
                         const std::function<bool()>& cancelled) {
  Shared shared{pages};
  const int count = std::min<int>(threads_, static_cast<int>(pages.size()));
  shared.running = count;
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) threads.emplace_back(ReadPages, std::ref(shared), languages_);
  int written = 0;
  std::unique_lock lock(shared.mutex);
  while (shared.running > 0 || !shared.done.empty()) {
    shared.changed.wait_for(lock, std::chrono::milliseconds(100),
                            [&] { return !shared.done.empty() || shared.running == 0; });
    while (!shared.done.empty()) {
      Done result = std::move(shared.done.front());
      shared.done.pop_front();
      lock.unlock();
      if (result.error.empty()) ++written;
      on_done(result);
      if (cancelled && !shared.stop && cancelled()) shared.stop = true;
      lock.lock();
    }
    if (cancelled && !shared.stop) {
      lock.unlock();
      if (cancelled()) shared.stop = true;
      lock.lock();
    }
  }
  lock.unlock();
  for (auto& thread : threads) thread.join();
  return written;
}
