#pragma once
// Reads the words of many page images at once: one Tesseract engine per thread, each with
// OpenMP held to one thread, so that N threads keep N cores busy instead of N × the cores'
// worth of OpenMP threads fighting over them. Only files are written on the threads; the
// caller learns of each finished page on its own thread.

#include <functional>
#include <string>
#include <vector>

class PageWordsReader {
 public:
  struct Page {
    std::string image;           // page image
    std::string words;           // hOCR file written beside it (atomically)
    std::string languages = "";  // Tesseract's languages for this page; empty: the reader's
    int dpi = 0;                 // the page's resolution; 0: the one its file records, if any
  };
  struct Done {
    size_t index;       // into the pages given to Run
    std::string error;  // empty when the words were written
  };

  explicit PageWordsReader(int threads, std::string languages = "spa+eng");

  // Reads every page; `on_done` runs on the calling thread for each finished page, in the
  // order they finish. `cancelled` is asked on the calling thread between pages: once it is
  // true no further page starts and the pages under way are finished. The pages written.
  int Run(const std::vector<Page>& pages, const std::function<void(const Done&)>& on_done,
          const std::function<bool()>& cancelled);

 private:
  int threads_;
  std::string languages_;
};
