/*
 * Runs OCR over a list of page images in parallel and writes an hOCR file for each page read. A
 * work function keeps its own engines by language string, so pages sharing languages reuse a
 * loaded engine. ReadPage turns exceptions into an error text, which Run stores under the page's
 * index and passes to on_done, so one bad page does not stop the rest.
 */
#include "PageWordsReader.h"

#include "TesseractEngine.h"
#include "files/AtomicFile.h"
#include "image/PageImage.h"
#include "util/ParallelWork.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

cv::Mat GreyPage(const std::string& path) {
  cv::Mat image = LoadPageImage(path, 0);
  if (image.empty()) throw std::runtime_error("Cannot read the image " + path);
  if (image.channels() == 1) return image;
  cv::Mat grey;
  cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  return grey;
}

// The thread's engine for the languages, made the first time they are asked for.
TesseractEngine* EngineFor(std::map<std::string, std::unique_ptr<TesseractEngine>>& engines,
                           const std::string& languages, std::string& error) {
  auto found = engines.find(languages);
  if (found != engines.end()) return found->second.get();
  try {
    // The engine is built before the map changes, so a failed load leaves no entry and the next
    // page with these languages tries again.
    return engines.emplace(languages, std::make_unique<TesseractEngine>(languages)).first->second.get();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
}

// Reads one page with the thread's engines; the error, empty when the words were written.
std::string ReadPage(std::map<std::string, std::unique_ptr<TesseractEngine>>& engines,
                     const PageWordsReader::Page& page, const std::string& languages) {
  std::string error;
  TesseractEngine* engine = EngineFor(engines, page.languages.empty() ? languages : page.languages, error);
  if (!engine) return error;
  try {
    const int dpi = page.dpi > 0 ? page.dpi : static_cast<int>(ReadPageImageInfo(page.image).x_resolution + 0.5);
    // The page is read before the write starts, so a failed reading leaves an existing words file
    // as it was.
    WriteFileAtomically(page.words, engine->Hocr(GreyPage(page.image), dpi));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace

PageWordsReader::PageWordsReader(int threads, std::string languages)
    : threads_(std::max(1, threads)), languages_(std::move(languages)) {}

int PageWordsReader::Run(const std::vector<Page>& pages, const std::function<void(const Done&)>& on_done,
                         const std::function<bool()>& cancelled) {
  std::vector<std::string> errors(pages.size());
  int written = 0;
  ParallelWork(threads_).Run(
      pages.size(),
      [&]() -> ParallelWork::Work {
        auto engines = std::make_shared<std::map<std::string, std::unique_ptr<TesseractEngine>>>();
        // Capturing the shared pointer by value keeps the engines alive after the factory returns;
        // each index writes only its own slot in errors.
        return [&, engines](std::size_t index) { errors[index] = ReadPage(*engines, pages[index], languages_); };
      },
      [&](std::size_t index) {
        // Counted here and not from errors afterwards, because a page never started also has an
        // empty error.
        if (errors[index].empty()) ++written;
        on_done(Done{index, errors[index]});
      },
      cancelled);
  return written;
}
