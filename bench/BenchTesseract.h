#pragma once
// The OCR reference of the processing benchmarks: generated A4 pages at 300 dpi with running
// text, and the same pages read by as many separate `tesseract` programs at once as there are
// cores (each held to one OpenMP thread when the caller runs with OMP_THREAD_LIMIT=1).

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// An A4 page at 300 dpi with 40 lines of running text, as a PNG file (or of the extension
// given).
inline std::string MakeOcrPage(const std::filesystem::path& folder, int number, const std::string& extension = ".png") {
  cv::Mat page(3508, 2480, CV_8UC1, cv::Scalar(255));
  const char* words[] = {"factura",    "proveedor", "importe", "fecha",  "cliente",   "total",    "pedido", "albaran",
                         "referencia", "cantidad",  "precio",  "unidad", "descuento", "impuesto", "pago"};
  for (int line = 0; line < 40; ++line) {
    std::string text = std::to_string(number) + "." + std::to_string(line + 1);
    for (int w = 0; w < 7; ++w) text += std::string(" ") + words[(number * 7 + line * 3 + w) % 15];
    cv::putText(page, text, cv::Point(200, 300 + line * 75), cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(0), 3,
                cv::LINE_AA);
  }
  const std::string path = (folder / ("page" + std::to_string(number) + extension)).string();
  cv::imwrite(path, page);
  return path;
}

inline pid_t SpawnTesseract(const std::string& image, const std::string& output) {
  std::vector<std::string> args = {"tesseract", image, output, "-l", "spa+eng", "--oem", "1", "hocr"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "tesseract", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The reference: `processes` tesseract programs at once, a new one for the next page as
// soon as one ends.
inline double ProgramPagesPerSecond(const std::vector<std::string>& images, int processes,
                                    const std::filesystem::path& folder) {
  size_t next = 0;
  int running = 0;
  const auto start = std::chrono::steady_clock::now();
  while (next < images.size() || running > 0) {
    while (running < processes && next < images.size()) {
      const std::string output = (folder / ("program" + std::to_string(next))).string();
      if (SpawnTesseract(images[next++], output) < 0) return 0;
      ++running;
    }
    int status = 0;
    if (::wait(&status) > 0) --running;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return images.size() / seconds;
}

}  // namespace bench
