// Pages per second of the "OCR" step of process_batch (one single-threaded Tesseract per
// active core, inside the processing server's core) against the same generated A4 pages at
// 300 dpi read by as many separate `tesseract` programs at once, each held to one OpenMP
// thread (OMP_THREAD_LIMIT=1): the reference for how well the step uses the cores.
//   batch_ocr_bench [pages]      (default: two pages per active core)

#include "BenchStation.h"
#include "BenchTesseract.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/ocr/CBatch_processing.h>
#include <core/users/CoreSecrets.h>
#include <platform/ProcessEnvironment.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 2;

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
    for (int i = 0; i < pages; ++i) images.push_back(bench::MakeOcrPage(folder / "pages", i));
    std::printf("%d generated A4 pages at 300 dpi, %d active cores, OMP_THREAD_LIMIT=%s\n", pages, cores,
                std::getenv("OMP_THREAD_LIMIT"));
    // Two rounds each, taken in turns; the better of each counts, since other work on the
    // machine only ever slows a round down.
    double reference = 0, ours = 0;
    for (int round = 1; round <= kRounds; ++round) {
      const double programs = bench::ProgramPagesPerSecond(images, cores, folder);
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
