// Pages per second of the "OCR" step of process_batch (one single-threaded Tesseract per
// active core, inside the processing server's core) against the same generated A4 pages at
// 300 dpi read by as many separate `tesseract` programs at once, each held to one OpenMP
// thread (OMP_THREAD_LIMIT=1): the reference for how well the step uses the cores.
//   batch_ocr_bench [pages]      (default: two pages per active core)

#include "BenchStation.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/ocr/CBatch_processing.h>
#include <core/users/CoreSecrets.h>
#include <platform/ProcessEnvironment.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 2;

// An A4 page at 300 dpi with 40 lines of running text.
std::string MakePage(const std::filesystem::path& folder, int number) {
  cv::Mat page(3508, 2480, CV_8UC1, cv::Scalar(255));
  const char* words[] = {"factura",    "proveedor", "importe", "fecha",  "cliente",   "total",    "pedido", "albaran",
                         "referencia", "cantidad",  "precio",  "unidad", "descuento", "impuesto", "pago"};
  for (int line = 0; line < 40; ++line) {
    std::string text = std::to_string(number) + "." + std::to_string(line + 1);
    for (int w = 0; w < 7; ++w) text += std::string(" ") + words[(number * 7 + line * 3 + w) % 15];
    cv::putText(page, text, cv::Point(200, 300 + line * 75), cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(0), 3,
                cv::LINE_AA);
  }
  const std::string path = (folder / ("page" + std::to_string(number) + ".png")).string();
  cv::imwrite(path, page);
  return path;
}

// The step inside the core: a batch of the pages, "OCR" on every active core.
double CorePagesPerSecond(varn_client& client, const std::vector<std::string>& images, int round) {
  C_Varnex_Batch batch(client, 0, nullptr);
  if (!batch.Load("Bench", "OCR " + std::to_string(round), 0, 0, "created")) return 0;
  batch.StartNewDoc();
  for (const std::string& image : images) batch.AddElementToJob(0, image, "");
  batch.Save("");
  CBatch_processing processing(client);
  const auto start = Clock::now();
  processing.process_batch(&batch, nullptr, 1, "OCR");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return images.size() / seconds;
}

pid_t SpawnTesseract(const std::string& image, const std::string& output) {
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
double ProgramPagesPerSecond(const std::vector<std::string>& images, int processes,
                             const std::filesystem::path& folder) {
  size_t next = 0;
  int running = 0;
  const auto start = Clock::now();
  while (next < images.size() || running > 0) {
    while (running < processes && next < images.size()) {
      const std::string output = (folder / ("program" + std::to_string(next))).string();
      if (SpawnTesseract(images[next++], output) < 0) return 0;
      ++running;
    }
    int status = 0;
    if (::wait(&status) > 0) --running;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return images.size() / seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Both sides with one OpenMP thread per Tesseract, as the processing server runs it.
  platform::RestartWithEnvironment("OMP_THREAD_LIMIT", "1", argv);
  auto folder = std::filesystem::temp_directory_path() / ("varn-ocr-bench-" + CoreSecrets::RandomHex(6));
  std::filesystem::create_directories(folder / "pages");
  int result = 0;
  {
    varn_client client;
    if (!OpenBenchStation(client, folder)) return 1;
    const int cores = client.GetActiveCores();
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2 * cores;
    std::vector<std::string> images;
    for (int i = 0; i < pages; ++i) images.push_back(MakePage(folder / "pages", i));
    std::printf("%d generated A4 pages at 300 dpi, %d active cores, OMP_THREAD_LIMIT=%s\n", pages, cores,
                std::getenv("OMP_THREAD_LIMIT"));
    // Two rounds each, taken in turns; the better of each counts, since other work on the
    // machine only ever slows a round down.
    double reference = 0, ours = 0;
    for (int round = 1; round <= kRounds; ++round) {
      const double programs = ProgramPagesPerSecond(images, cores, folder);
      const double step = CorePagesPerSecond(client, images, round);
      std::printf("round %d: %d tesseract programs at once %6.2f pages/s, process_batch \"OCR\" %6.2f pages/s\n", round,
                  cores, programs, step);
      reference = std::max(reference, programs);
      ours = std::max(ours, step);
    }
    std::printf("%d tesseract programs at once (best):  %6.2f pages/s\n", cores, reference);
    std::printf("process_batch \"OCR\" on %d cores (best): %6.2f pages/s\n", cores, ours);
    std::printf("ratio (target 0.95 or more):            %6.2f\n", reference > 0 ? ours / reference : 0.0);
    result = ours > 0 && reference > 0 ? 0 : 1;
  }
  std::filesystem::remove_all(folder);
  return result;
}
