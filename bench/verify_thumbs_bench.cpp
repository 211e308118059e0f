// The thumbnail strip's and the page view's image work against OpenCV alone: the time to
// produce the small thumbnails of a 100-page batch (the core's build_Thumbnails through
// the strip's image worker, and one page at a time), and one page view (decode, zoom to
// width, render and JPEG at quality 80), each beside OpenCV's own decode + resize + encode
// of the same images: the overhead of our layers. Prints figures; asserts nothing.

#include "BenchTiming.h"

#include <core/batch/varn_fs.h>
#include <core/batch/varn_item.h>
#include <core/image/PageImage.h>
#include <webserver/canvas/varn_image_worker.h>
#include <webserver/canvas/varn_img_view.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kPages = 100;
// The thumbnail measurements take this many runs each; the page view ones, working on a single
// page, take four times as many, 20.
constexpr int kRuns = 5;

// A4 at 200 dpi with some text, one PNG per page of one document folder.
void MakeBatch(const std::filesystem::path& folder, varn_fs& fs) {
  // Made first because imwrite does not create missing directories.
  std::filesystem::create_directories(folder / "0000000001");
  varn_item* document = fs.add_document();
  for (int i = 0; i < kPages; ++i) {
    // Mat takes rows before columns, so this is 1654 pixels wide and 2339 high. The last of the 40
    // text lines has its baseline at 160 + 39 * 52 = 2188, still on the page.
    cv::Mat page(2339, 1654, CV_8UC3, cv::Scalar(255, 255, 255));
    for (int line = 0; line < 40; ++line)
      cv::putText(page, "Factura " + std::to_string(i) + " linea " + std::to_string(line),
                  cv::Point(120, 160 + line * 52), cv::FONT_HERSHEY_SIMPLEX, 1.4, cv::Scalar(0, 0, 0), 3);
    // Relative to the batch folder: imwrite gets it joined to the folder, while add_page gets it
    // as it is.
    std::string name = "0000000001/page" + std::to_string(i) + ".png";
    cv::imwrite((folder / name).string(), page);
    fs.add_page(document, name);
  }
}

// Used as the preparation of all three thumbnail measurements, which write to the same paths. The
// error_code overload keeps a failed removal from throwing.
void RemoveThumbnails(varn_fs& fs) {
  std::error_code error;
  varn_item* document = fs.get_item(0);
  for (int i = 0; i < document->get_item_count(); ++i)
    std::filesystem::remove(document->get_item(i)->get_ThumbnailSmallFile(), error);
}

void OpenCvThumbnail(const std::string& in, const std::string& out) {
  cv::Mat image = cv::imread(in, cv::IMREAD_COLOR);
  cv::Mat small;
  // Multiplying before dividing keeps the integer height close to the true ratio: 2339 * 160 /
  // 1654 gives 226.
  cv::resize(image, small, cv::Size(160, image.rows * 160 / image.cols), 0, 0, cv::INTER_AREA);
  std::vector<unsigned char> jpeg;
  cv::imencode(".jpg", small, jpeg, {cv::IMWRITE_JPEG_QUALITY, 80});
  FILE* file = std::fopen(out.c_str(), "wb");
  if (!file) return;
  std::fwrite(jpeg.data(), 1, jpeg.size(), file);
  std::fclose(file);
}

}  // namespace

int main() {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("verify_thumbs_bench_" + std::to_string(::getpid()));
  varn_fs fs(folder.string());
  std::printf("making %d pages of 1654 x 2339 (A4 at 200 dpi, PNG) in %s\n", kPages, folder.c_str());
  MakeBatch(folder, fs);
  varn_item* document = fs.get_item(0);
  auto clear = [&] { RemoveThumbnails(fs); };

  // One job per page. The strings are captured by value, so a job uses neither the loop's
  // variables nor the shared page tree.
  double worker = MedianMs(kRuns, clear, [&] {
    for (int i = 0; i < document->get_item_count(); ++i) {
      std::string image_name = document->get_item(i)->image_name();
      std::string batch_folder = fs.folder();
      varn_image_worker::Instance().Run("",
                                        [batch_folder, image_name] {
                                          // Each job builds its own one-page tree over the same
                                          // folder and image name instead of sharing fs between
                                          // threads.
                                          varn_fs copy(batch_folder);
                                          copy.add_page(copy.add_document(), image_name)->build_Thumbnails("", 1);
                                        },
                                        {});
    }
    // Inside the timed body, so that its time counts in the figure too.
    varn_image_worker::Instance().Drain();
  });
  // The same build_Thumbnails call made page by page on this thread, which is what the overhead is
  // worked out from.
  double serial = MedianMs(kRuns, clear, [&] {
    for (int i = 0; i < document->get_item_count(); ++i) document->get_item(i)->build_Thumbnails("", 1);
  });
  double opencv = MedianMs(kRuns, clear, [&] {
    for (int i = 0; i < document->get_item_count(); ++i)
      OpenCvThumbnail(document->get_item(i)->get_ImageFile(), document->get_item(i)->get_ThumbnailSmallFile());
  });
  std::printf("\nthumbnails of %d pages (median of %d runs)\n", kPages, kRuns);
  // The thread count is worked out here, not asked of the worker: 16 cores print 4, and an unknown
  // count, reported as 0, prints 1.
  std::printf("  strip: image worker (%u threads)  %8.1f ms  %6.2f ms/page\n",
              std::clamp(std::thread::hardware_concurrency(), 1u, 4u), worker, worker / kPages);
  std::printf("  core build_Thumbnails, one thread  %8.1f ms  %6.2f ms/page\n", serial, serial / kPages);
  std::printf("  OpenCV imread+resize+imencode      %8.1f ms  %6.2f ms/page\n", opencv, opencv / kPages);
  // Serial against serial: 1200 ms beside 1000 ms prints +20.0 %, and a negative figure means the
  // core was faster.
  std::printf("  overhead of the core, one thread   %+7.1f %%\n", (serial / opencv - 1) * 100);

  std::string page = document->get_item(0)->get_ImageFile();
  const int width = 800, height = 1000;
  // Set by the timed bodies below; the value of the last run is printed, to compare the sizes of
  // the two JPEGs.
  std::size_t ours_bytes = 0, plain_bytes = 0;
  double view = MedianMs(
      kRuns * 4, [] {},
      [&] {
        cv::Mat image = LoadFromStream(page);
        double zoom = varn_img_view::ZoomForWidth(image.cols, width);
        ours_bytes = varn_img_view::EncodeJpeg(varn_img_view::RenderView(image, width, height, zoom, 0, 0),
                                               varn_img_view::kJpegQuality)
                         .size();
      });
  double plain = MedianMs(
      kRuns * 4, [] {},
      [&] {
        cv::Mat image = cv::imread(page, cv::IMREAD_COLOR);
        cv::Mat scaled;
        // The whole page is scaled, to 2339 * 800 / 1654 = 1131 rows here, and then cut to the top
        // 1000. The min below keeps the cut inside a page that scales to less than the view's
        // height.
        int rows = static_cast<int>(image.rows * static_cast<double>(width) / image.cols);
        cv::resize(image, scaled, cv::Size(width, rows), 0, 0, cv::INTER_AREA);
        std::vector<unsigned char> jpeg;
        cv::imencode(".jpg", scaled(cv::Rect(0, 0, width, std::min(height, rows))), jpeg,
                     {cv::IMWRITE_JPEG_QUALITY, 80});
        plain_bytes = jpeg.size();
      });
  // Decoded once outside the timing, so the repaint figure holds only rendering and encoding.
  cv::Mat loaded = LoadFromStream(page);
  double zoom = varn_img_view::ZoomForWidth(loaded.cols, width);
  double repaint = MedianMs(
      kRuns * 4, [] {},
      [&] {
        varn_img_view::EncodeJpeg(varn_img_view::RenderView(loaded, width, height, zoom, 0, 0),
                                  varn_img_view::kJpegQuality);
      });
  std::printf("\none page view, %d x %d, zoom to width (median of %d runs)\n", width, height, kRuns * 4);
  std::printf("  page view: decode+render+JPEG q80  %8.2f ms  %zu bytes\n", view, ours_bytes);
  std::printf("  OpenCV imread+resize+imencode      %8.2f ms  %zu bytes\n", plain, plain_bytes);
  std::printf("  overhead                            %+7.1f %%\n", (view / plain - 1) * 100);
  std::printf("  repaint of the decoded page        %8.2f ms\n", repaint);

  // With an error code, a failed clean-up does not throw after the figures are printed.
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  return 0;
}
