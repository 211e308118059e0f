// Batch load and save times for 10, 100 and 1,000 pages on SQLite (files, check-out and
// database rows), and the time to read one zone through the core's zone reader against
// Tesseract called directly on the same image: the overhead of our layer.

#include "BenchStation.h"
#include "BenchTiming.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/client/varn_client.h>
#include <core/job/C_Varnex_Job.h>
#include <core/ocr/varn_zone_reader.h>
#include <core/users/CoreSecrets.h>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The page measures 1654 by 2339 pixels, and the text's baseline starts at (200, 400). BenchZone
// reads x 150 to 950 and y 230 to 460, so position, font scale and zone have to change together.
std::string MakePage(const std::filesystem::path& folder) {
  cv::Mat page(2339, 1654, CV_8UC1, cv::Scalar(255));
  cv::putText(page, "FACTURA", cv::Point(200, 400), cv::FONT_HERSHEY_SIMPLEX, 4.0, cv::Scalar(0), 10, cv::LINE_AA);
  std::string path = (folder / "page.png").string();
  cv::imwrite(path, page);
  return path;
}

// Each size gets a batch of its own, built and saved once untimed, then opened again by name for
// the timed steps. The save and sync figures therefore measure rewriting a batch that is already
// stored, not its first write.
void BenchBatches(varn_client& client, const std::string& image) {
  std::printf("%-8s %12s %12s %12s\n", "pages", "save ms", "sync ms", "load ms");
  for (int pages : {10, 100, 1000}) {
    std::string name = "Lote " + std::to_string(pages);
    {
      // The inner block destroys this object before the same batch is opened again below.
      C_Varnex_Batch batch(client, 0, nullptr);
      if (!batch.Load("Bench", name, 0, 0, "created")) return;
      for (int p = 0; p < pages; ++p) {
        // A new document starts at pages 0, 5, 10 and so on, so 10 pages make 2 documents and
        // 1,000 pages make 200.
        if (p % 5 == 0) batch.StartNewDoc()->set_FieldValue("doc_status", "manual_index", 0);
        batch.AddElementToJob(0, image, "");
      }
      batch.Save("");
      batch.db_sync_batch();
    }
    C_Varnex_Batch batch(client, 0, nullptr);
    if (!batch.Load("Bench", name, 0, 0, "")) {
      std::printf("%-8d load failed: %s\n", pages, batch.GetLastErrorText().c_str());
      continue;
    }
    double save = MedianMs(5, [&] { batch.Save(""); });
    double sync = MedianMs(5, [&] { batch.db_sync_batch(); });
    // The batch is checked in before the load runs, which open it through objects of their own.
    batch.CheckIn();
    int loaded = 0;
    double load = MedianMs(5, [&] {
      C_Varnex_Batch again(client, 0, nullptr);
      // A load counts only if it succeeds and finds the full page count, which adds 1. The test
      // against 5 below relies on this work running once per requested run.
      loaded += again.Load("Bench", name, 0, 0, "") && again.GetFS().page_count() == pages;
    });
    if (loaded != 5) std::printf("%-8d some loads failed\n", pages);
    std::printf("%-8d %12.2f %12.2f %12.2f\n", pages, save, sync, load);
  }
}

void BenchZone(const std::string& image) {
  const cv::Rect zone(150, 230, 800, 230);
  varn_zone_reader reader("spa+eng");
  OcrResult result;
  reader.ReadZone(image, zone, result);  // loads the engine and the page
  double ours = MedianMs(20, [&] { reader.ReadZone(image, zone, result); });

  cv::Mat grey = cv::imread(image, cv::IMREAD_GRAYSCALE);
  tesseract::TessBaseAPI api;
  // The engine is set up outside the timed work, as the first ReadZone above does for the core's
  // reader.
  api.Init(nullptr, "spa+eng", tesseract::OEM_LSTM_ONLY);
  api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
  double direct = MedianMs(20, [&] {
    api.SetImage(grey.data, grey.cols, grey.rows, 1, static_cast<int>(grey.step));
    // The rectangle goes after SetImage, which resets the area to the whole image.
    api.SetRectangle(zone.x, zone.y, zone.width, zone.height);
    api.Recognize(nullptr);
    delete[] api.GetUTF8Text();
    // The caller owns the iterator, which can be null. It already stands on the first word, hence
    // a loop that reads before it calls Next.
    std::unique_ptr<tesseract::ResultIterator> words(api.GetIterator());
    if (words) do
        delete[] words->GetUTF8Text(tesseract::RIL_WORD);
      while (words->Next(tesseract::RIL_WORD));
  });
  api.End();
  std::printf(
      "\nzone read (%dx%d px of a 1654x2339 page), median of 20: core %.2f ms, Tesseract alone %.2f ms, "
      "overhead %.2f ms (\"%s\", confidence %d)\n",
      zone.width, zone.height, ours, direct, ours - direct, result.text.c_str(), result.confidence);
}

}  // namespace

int main() {
  auto folder = std::filesystem::temp_directory_path() / ("varn-batch-bench-" + CoreSecrets::RandomHex(6));
  std::filesystem::create_directories(folder);
  {
    // The block closes the client before remove_all deletes the folder its station works in.
    varn_client client;
    if (!OpenBenchStation(client, folder)) return 1;
    std::string image = MakePage(folder);
    std::printf("Batch save, database sync and load on SQLite (median of 5)\n");
    BenchBatches(client, image);
    BenchZone(image);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
