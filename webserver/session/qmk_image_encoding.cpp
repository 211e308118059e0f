/*
 * Turns an OpenCV bitmap into a JPEG held in memory for the browser. BitmapToJpegResource first
 * takes a BGRA copy with magenta painted white, then asks GetEncoderClsid for the JPEG encoder,
 * drops the alpha channel and encodes. An unusable bitmap, a missing encoder or a failed encoding
 * ends in null.
 */
#include "qmk_image_encoding.h"

#include <core/log/CNFLogAv.h>
#include <webui/WMemoryResource.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdio>
#include <vector>

namespace {

// The encoders OpenCV may have, in the order the lookup walks them.
constexpr std::array<std::pair<const char*, const char*>, 6> kEncoderCandidates{{
    {"image/bmp", ".bmp"},
    {"image/jpeg", ".jpg"},
    {"image/gif", ".gif"},
    {"image/tiff", ".tiff"},
    {"image/png", ".png"},
    {"image/webp", ".webp"},
}};

constexpr int kJpegQuality = 50;

// The encoders of this OpenCV build (GIF writing, for one, is often missing).
std::vector<qmk_encoder_clsid> InstalledEncoders() {
  std::vector<qmk_encoder_clsid> encoders;
  // OpenCV picks a writer by the file extension, so the "x" is a made-up file name and no file is
  // touched.
  for (const auto& [mime, extension] : kEncoderCandidates)
    if (cv::haveImageWriter(std::string("x") + extension)) encoders.push_back({mime, extension});
  return encoders;
}

cv::Mat ToBgra(const cv::Mat& bitmap) {
  cv::Mat bgra;
  switch (bitmap.channels()) {
    case 1:
      cv::cvtColor(bitmap, bgra, cv::COLOR_GRAY2BGRA);
      break;
    case 3:
      cv::cvtColor(bitmap, bgra, cv::COLOR_BGR2BGRA);
      break;
    case 4:
      // A plain assignment would share the pixels with the source, and the later painting would
      // then change the caller's bitmap.
      bgra = bitmap.clone();
      break;
    // Other channel counts leave the result empty, which the caller takes as failure.
    default:
      break;
  }
  return bgra;
}

}  // namespace

// The index counts installed encoders, not table entries: without a GIF writer, "image/tiff" is 2
// instead of 3. On -1 `clsid` keeps its old content.
int GetEncoderClsid(const std::string& mime_type, qmk_encoder_clsid& clsid) {
  const auto encoders = InstalledEncoders();
  for (size_t index = 0; index < encoders.size(); ++index) {
    if (encoders[index].mime_type != mime_type) continue;
    clsid = encoders[index];
    return static_cast<int>(index);
  }
  return -1;
}

cv::Mat CopyBitmapMagentaToWhite(const cv::Mat& bitmap) {
  if (bitmap.empty() || bitmap.depth() != CV_8U) return {};
  cv::Mat copy = ToBgra(bitmap);
  if (copy.empty()) return {};
  // Alpha is not part of the key: the colour alone marks the transparent pixels.
  cv::Mat magenta;
  // The bounds fix blue, green and red at 255, 0, 255 and let alpha run from 0 to 255, so
  // transparent magenta matches too, while a near shade such as 254, 0, 255 does not.
  cv::inRange(copy, cv::Scalar(255, 0, 255, 0), cv::Scalar(255, 0, 255, 255), magenta);
  copy.setTo(cv::Scalar(255, 255, 255, 255), magenta);
  return copy;
}

std::unique_ptr<webui::WMemoryResource> BitmapToJpegResource(const cv::Mat& bitmap) {
  CNFLogAv log("varn_qmv.exe", "BitmapToJpegResource");
  const cv::Mat copy = CopyBitmapMagentaToWhite(bitmap);
  if (copy.empty()) return nullptr;
  qmk_encoder_clsid jpeg;
  if (GetEncoderClsid("image/jpeg", jpeg) < 0) return nullptr;
  cv::Mat bgr;
  // JPEG has no alpha channel, so it is dropped only after the magenta pixels have become white.
  cv::cvtColor(copy, bgr, cv::COLOR_BGRA2BGR);
  std::vector<unsigned char> bytes;
  try {
    // Encoding can fail by returning false or by throwing; both give null, but only the exception
    // is logged.
    if (!cv::imencode(jpeg.extension, bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality})) return nullptr;
  } catch (const cv::Exception& error) {
    log.syslog(__FILE__, __LINE__, CNFLogAv::kError, std::string("JPEG encoding failed: ") + error.what());
    return nullptr;
  }
  auto resource = std::make_unique<webui::WMemoryResource>("image/jpeg", bytes);
  std::printf("------------>Writting image buffer (%.04f kb)\n", static_cast<double>(bytes.size() / 1024));
  std::fflush(stdout);
  return resource;
}
