// One page change of the page canvas (qmk_imagew_canvas::SetPage: decode, resolution,
// calibration check, words, encoding into the page's resource and the engine calls) for an
// A4 page at 300 dpi as CCITT G4 TIFF, the same page in colour as JPEG, and a G4 page with
// 1,000 words; each beside libtiff/OpenCV decoding and encoding the same image alone (the
// bilevel page as PNG, the colour page as JPEG at quality 50): the overhead of our layers.
// Time is the median of the runs; bytes are the image resource and the engine calls' JSON.
// Prints figures; asserts nothing.

#include <webserver/canvas/qmk_imagew_canvas.h>

#include <core/batch/C_Varnex_Batch.h>
#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/client/varn_client.h>
#include <webui/WApplication.h>
#include <webui/WContainerWidget.h>
#include <webui/WEnvironment.h>
#include <webui/WMemoryResource.h>

#include <TestPageImages.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 15;
constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

double Ms(const std::function<void()>& operation) {
  const auto start = Clock::now();
  operation();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

cv::Mat TextPage() {
  cv::Mat page(kHeight, kWidth, CV_8UC3, cv::Scalar(255, 255, 255));
  for (int line = 0; line < 50; ++line)
    cv::putText(page, "Factura 2026/" + std::to_string(line) + " importe total 1.234,56 EUR proveedor",
                cv::Point(180, 240 + line * 64), cv::FONT_HERSHEY_SIMPLEX, 1.6, cv::Scalar(60, 20, 20), 3);
  cv::rectangle(page, cv::Rect(1600, 120, 700, 300), cv::Scalar(40, 120, 220), cv::FILLED);
  return page;
}

// 1,000 words in tesseract's hOCR form, 20 lines of 50.
std::string ThousandWords() {
  std::string html = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>";
  for (int i = 0; i < 1000; ++i) {
    const int x = 100 + (i % 50) * 46, y = 200 + (i / 50) * 150;
    html += "<span class='ocrx_word' title='bbox " + std::to_string(x) + " " + std::to_string(y) + " " +
            std::to_string(x + 40) + " " + std::to_string(y + 30) + "; x_wconf 90'>palabra" + std::to_string(i) +
            "</span> ";
  }
  return html + "</body></html>\n";
}

struct Figures {
  double ms = 0;
  std::size_t image_bytes = 0, call_bytes = 0;
};

// libtiff (OpenCV for the colour page) decoding and encoding the image alone: the bilevel
// page as PNG, the colour one as JPEG at quality 50.
std::size_t DecodeAndEncode(const std::string& path, bool bilevel) {
  std::vector<unsigned char> bytes;
  if (bilevel) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    cv::Mat rgba(kHeight, kWidth, CV_8UC4);
    TIFFReadRGBAImageOriented(tiff, kWidth, kHeight, reinterpret_cast<uint32_t*>(rgba.data), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tiff);
    cv::Mat grey;
    cv::cvtColor(rgba, grey, cv::COLOR_RGBA2GRAY);
    cv::imencode(".png", grey, bytes, {cv::IMWRITE_PNG_BILEVEL, 1});
  } else {
    cv::imencode(".jpg", cv::imread(path, cv::IMREAD_COLOR), bytes, {cv::IMWRITE_JPEG_QUALITY, 50});
  }
  return bytes.size();
}

// SetPage of `page` (after another page, so that each run changes the page) and the
// reference on the same file, run by turns so that the machine's load falls on both alike.
std::pair<Figures, Figures> Compare(webui::WApplication& app, qmk_imagew_canvas& canvas, C_Varnex_Batch& batch,
                                    varn_item* page, varn_item* other, bool bilevel) {
  Figures ours, reference;
  std::vector<double> our_times, reference_times;
  for (int run = 0; run < kRuns; ++run) {
    app.runWork([&] { canvas.SetPage(other, &batch); });
    app.takeCommands();
    our_times.push_back(Ms([&] { app.runWork([&] { canvas.SetPage(page, &batch); }); }));
    ours.call_bytes = app.takeCommands().dump().size();
    reference_times.push_back(Ms([&] { reference.image_bytes = DecodeAndEncode(page->get_ImageFile(), bilevel); }));
  }
  ours.ms = Median(our_times);
  ours.image_bytes = canvas.image_resource ? canvas.image_resource->data().size() : 0;
  reference.ms = Median(reference_times);
  return {ours, reference};
}

void Print(const char* name, const Figures& ours, const Figures& reference) {
  std::printf(
      "%-22s SetPage %8.1f ms  image %9zu B  calls %8zu B | libtiff/OpenCV alone %8.1f ms  %9zu B  "
      "(overhead %+.1f ms)\n",
      name, ours.ms, ours.image_bytes, ours.call_bytes, reference.ms, reference.image_bytes, ours.ms - reference.ms);
}

}  // namespace

int main() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("varn-canvas-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "0000000001");
  const cv::Mat colour = TextPage();
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  const std::string g4 = "0000000001/g4.tif", jpeg = "0000000001/colour.jpg", words = "0000000001/words.tif",
                    blank = "0000000001/blank.png";
  if (!WriteTestTiff((folder / g4).string(), grey, COMPRESSION_CCITTFAX4, 300) ||
      !WriteTestJpeg((folder / jpeg).string(), colour, 300) ||
      !WriteTestTiff((folder / words).string(), grey, COMPRESSION_CCITTFAX4, 300) ||
      !WriteTestPng((folder / blank).string(), cv::Mat(100, 100, CV_8UC1, cv::Scalar(255)), 300)) {
    std::fprintf(stderr, "canvas_bench: cannot write the pages\n");
    return 1;
  }
  std::ofstream(folder / (words + ".html")) << ThousandWords();

  varn_client client;
  C_Varnex_Batch batch(client, 0, nullptr);
  batch.GetFS().set_folder(folder.string());
  varn_item* document = batch.GetFS().add_document();
  varn_item* g4_page = batch.GetFS().add_page(document, g4);
  varn_item* jpeg_page = batch.GetFS().add_page(document, jpeg);
  varn_item* words_page = batch.GetFS().add_page(document, words);
  varn_item* blank_page = batch.GetFS().add_page(document, blank);

  webui::WApplication app{webui::WEnvironment()};
  qmk_imagew_canvas* canvas = nullptr;
  app.runWork([&] { canvas = app.root()->addNew<qmk_imagew_canvas>(); });
  app.takeCommands();

  std::printf("One page change of the canvas, A4 at 300 dpi (%dx%d), median of %d runs\n", kWidth, kHeight, kRuns);
  struct Case {
    const char* name;
    varn_item* page;
    bool bilevel;
  } cases[] = {
      {"G4 with 1,000 words", words_page, true}, {"G4 TIFF", g4_page, true}, {"colour JPEG", jpeg_page, false}};
  for (const Case& c : cases) {
    Compare(app, *canvas, batch, c.page, blank_page, c.bilevel);  // the first allocations of the process
    const auto [ours, reference] = Compare(app, *canvas, batch, c.page, blank_page, c.bilevel);
    Print(c.name, ours, reference);
  }
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  return 0;
}
