#pragma once
// Page images for tests and benchmarks, written as scanners write them: TIFF with the
// compression and resolution asked for (CCITT G4 for 1-bit pages), PNG with a pHYs
// resolution, JPEG with a JFIF density. Users link libtiff, libpng and libjpeg.

#include <png.h>
#include <tiffio.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <string>
#include <vector>

// A grey image (8-bit) as a one-frame TIFF: 1-bit (ink below 128) when `compression` is
// COMPRESSION_CCITTFAX4, else 8-bit grey; `dpi` 0 writes no resolution.
inline bool WriteTestTiff(const std::string& path, const cv::Mat& grey, int compression, double dpi) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  const bool bilevel = compression == COMPRESSION_CCITTFAX4;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(grey.cols));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(grey.rows));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, bilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(grey.rows));
  if (dpi > 0) {
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
  }
  std::vector<unsigned char> row(bilevel ? (grey.cols + 7) / 8 : grey.cols);
  bool written = true;
  for (int y = 0; y < grey.rows && written; ++y) {
    const unsigned char* pixels = grey.ptr<unsigned char>(y);
    if (bilevel) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < grey.cols; ++x)
        if (pixels[x] < 128) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));  // 1 is ink
    } else {
      std::copy(pixels, pixels + grey.cols, row.begin());
    }
    written = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  TIFFClose(tiff);
  return written;
}

// A BGR or grey image as PNG with its resolution in a pHYs chunk (`dpi` 0: none).
inline bool WriteTestPng(const std::string& path, const cv::Mat& image, double dpi) {
  cv::Mat rgb;
  if (image.channels() == 1)
    rgb = image;
  else
    cv::cvtColor(image, rgb, cv::COLOR_BGR2RGB);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, rgb.cols, rgb.rows, 8, rgb.channels() == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (dpi > 0) {
    const auto per_metre = static_cast<png_uint_32>(dpi / 0.0254 + 0.5);
    png_set_pHYs(png, info, per_metre, per_metre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  for (int y = 0; y < rgb.rows; ++y) png_write_row(png, rgb.ptr<png_byte>(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

// A BGR image as JPEG with its JFIF density in dots per inch (`dpi` 0: unit 0, none).
inline bool WriteTestJpeg(const std::string& path, const cv::Mat& bgr, int dpi, int quality = 90) {
  std::vector<unsigned char> bytes;
  if (!cv::imencode(".jpg", bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, quality})) return false;
  // The JFIF header follows the start marker: "JFIF\0", version, unit, x and y density.
  if (bytes.size() < 18 || std::string(bytes.begin() + 6, bytes.begin() + 10) != "JFIF") return false;
  bytes[13] = dpi > 0 ? 1 : 0;
  bytes[14] = bytes[16] = static_cast<unsigned char>((dpi > 0 ? dpi : 1) >> 8);
  bytes[15] = bytes[17] = static_cast<unsigned char>((dpi > 0 ? dpi : 1) & 0xff);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}
