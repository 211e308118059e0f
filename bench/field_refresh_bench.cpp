// One refresh of a capture zone as the field properties dialog runs it (the zone of an A4
// page at 300 dpi read through the document type with fitting, a Gaussian background
// threshold and medium thickening, both crops written as BMP, then the field validated and
// the type saved), beside Tesseract alone reading the same treated crop.

#include "BenchStation.h"
#include "BenchTiming.h"

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_item.h>
#include <core/job/C_Varnex_Shared_Type.h>
#include <core/users/CoreSecrets.h>
#include <platform/ProcessEnvironment.h>

#include <tesseract/baseapi.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 20;
constexpr float kMmPerPixel = 25.4f / 300;

// An A4 page at 300 dpi (2480 x 3508 px) on light grey paper, "TOTAL 1.234,50" near the top.
std::string MakePage(const std::filesystem::path& folder) {
  cv::Mat page(3508, 2480, CV_8UC1, cv::Scalar(225));
  cv::putText(page, "TOTAL 1.234,50", cv::Point(300, 600), cv::FONT_HERSHEY_SIMPLEX, 4.0, cv::Scalar(20), 9,
              cv::LINE_AA);
  std::string path = (folder / "page.png").string();
  cv::imwrite(path, page);
  return path;
}

}  // namespace

int main(int, char* argv[]) {
  // Tesseract alone with one OpenMP thread, as the core's zone reader runs it.
  platform::RestartWithEnvironment("OMP_THREAD_LIMIT", "1", argv);
  auto folder = std::filesystem::temp_directory_path() / ("varn-refresh-bench-" + CoreSecrets::RandomHex(6));
  std::filesystem::create_directories(folder);
  {
    varn_client client;
    if (!OpenBenchStation(client, folder)) return 1;
    C_Varnex_Batch batch(client, 0, nullptr);
    if (!batch.Load("Bench", "Lote", 0, 0, "created")) return 1;
    batch.StartNewDoc();
    if (batch.AddElementToJob(0, MakePage(folder), "") != 1) return 1;
    varn_item* document = batch.GetFS().get_item(0);
    document->get_item(0)->set_FieldValue("ImageDpi", "300", 0);

    C_Varnex_Shared_Type type(client);
    type.name = "Bench";
    const cv::Rect zone(250, 420, 1400, 260);
    C_Varnex_Shared_Type_DataField* field = type.AddField("Importe");
    field->has_zone = 1;
    field->left = zone.x * kMmPerPixel, field->top = zone.y * kMmPerPixel;
    field->right = (zone.x + zone.width) * kMmPerPixel, field->bottom = (zone.y + zone.height) * kMmPerPixel;
    field->properties = {{"adjusttotext", "true"}, {"backgroundmode", "GAUSSIAN"}, {"dilate", "1"}, {"Davezar", "8"}};
    type.Save(*batch.GetJob());

    type.ReadOCRFields(document, "Importe", &batch);  // loads the engine and the page
    const double read = MedianMs(kRuns, [&] { type.ReadOCRFields(document, "Importe", &batch); });
    const double refresh = MedianMs(kRuns, [&] {
      type.ReadOCRFields(document, "Importe", &batch);
      batch.Validate_Item(document, "Importe", 0, 0, 0);
      type.SetEdited();
      type.Save(*batch.GetJob());
    });

    cv::Mat crop = cv::imread(document->get_ZoneBitmap("Importe"), cv::IMREAD_GRAYSCALE);
    tesseract::TessBaseAPI api;
    api.Init(nullptr, "spa+eng", tesseract::OEM_LSTM_ONLY);
    api.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    std::string text;
    const double direct = MedianMs(kRuns, [&] {
      api.SetImage(crop.data, crop.cols, crop.rows, 1, static_cast<int>(crop.step));
      api.SetSourceResolution(300);
      api.Recognize(nullptr);
      char* utf8 = api.GetUTF8Text();
      text = utf8 ? utf8 : "";
      delete[] utf8;
    });
    api.End();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::printf("Zone refresh on an A4 300 dpi page, zone %dx%d px fitted to %dx%d, median of %d\n", zone.width,
                zone.height, crop.cols, crop.rows, kRuns);
    std::printf("  zone read with treatment and both crops    %8.2f ms  (value \"%s\", confidence %s)\n", read,
                document->get_FieldValue("Importe").c_str(),
                document->get_FieldValue("FIELD_OCR_CONF_Importe").c_str());
    std::printf("  whole refresh (read, validate, save type)  %8.2f ms\n", refresh);
    std::printf("  Tesseract alone on the same treated crop   %8.2f ms  (\"%s\")\n", direct, text.c_str());
    std::printf("  overhead of the read over Tesseract alone  %8.2f ms\n", read - direct);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
