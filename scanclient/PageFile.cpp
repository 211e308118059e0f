#include "PageFile.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

namespace {

std::string HexName(uint32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "ntw%X.tmp", number);
  return name;
}

bool SaveJpeg(const ScanPage& page, const std::string& path, int quality) {
  cv::Mat image;
  if (page.bitsPerPixel == 24) {
    cv::Mat rgb(page.height, page.width, CV_8UC3, const_cast<uint8_t*>(page.data.data()), page.bytesPerLine);
    cv::cvtColor(rgb, image, cv::COLOR_RGB2BGR);
  } else {
    image = cv::Mat(page.height, page.width, CV_8UC1, const_cast<uint8_t*>(page.data.data()), page.bytesPerLine);
  }
  std::vector<uint8_t> bytes;
  if (!cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality})) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Closes the file on every path.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

bool SaveTiff(const ScanPage& page, const std::string& path) {
  std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(path.c_str(), "w"));
  if (!tiff) return false;
  const bool bilevel = page.bitsPerPixel == 1;
  const bool rgb = page.bitsPerPixel == 24;
  TIFF* t = tiff.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height));
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(bilevel ? 1 : 8));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(rgb ? 3 : 1));
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // A set bit of a 1-bit page is black.
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
               bilevel ? PHOTOMETRIC_MINISWHITE : (rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
  TIFFSetField(t, TIFFTAG_COMPRESSION, bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(page.height));
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(page.xResolution));
  TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(page.yResolution));
  for (int y = 0; y < page.height; ++y) {
    auto* row = const_cast<uint8_t*>(page.data.data() + static_cast<size_t>(y) * page.bytesPerLine);
    if (TIFFWriteScanline(t, row, static_cast<uint32_t>(y), 0) < 0) return false;
  }
  return true;
}

}  // namespace

std::string MakePageFile() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return {};
  static thread_local std::mt19937 random(std::random_device{}());
  // As the unique-temporary-file call does: try numbers until a name is free, and create it.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = (folder / HexName(random() & 0xFFFF)).string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    ::close(fd);
    return path;
  }
  return {};
}

bool SaveDibToFile(const ScanPage& page, const std::string& path, bool jpegAllowed, int quality) {
  if (page.width <= 0 || page.height <= 0) return false;
  if (page.bitsPerPixel > 1 && jpegAllowed) return SaveJpeg(page, path, quality);
  return SaveTiff(page, path);
}
