// What a page image records about itself, read from its headers by the format's own library
// (libtiff, libpng, libjpeg), without decoding the pixels.

#include "PageImage.h"

#include <common/TextUtils.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <opencv2/imgcodecs.hpp>

#include <csetjmp>
#include <cstdio>
#include <memory>

namespace {

constexpr double kCmPerInch = 2.54;
constexpr double kMetresPerInch = 0.0254;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

PageImageInfo TiffInfo(const std::string& path) {
  PageImageInfo info;
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return info;
  uint32_t width = 0, height = 0;
  uint16_t samples = 1, bits = 1, unit = RESUNIT_INCH;
  float x = 0, y = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (!TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x)) x = 0;
  if (!TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y)) y = 0;
  TIFFClose(tiff);
  const double per_inch = unit == RESUNIT_CENTIMETER ? kCmPerInch : unit == RESUNIT_INCH ? 1.0 : 0.0;
  info.width = static_cast<int>(width);
  info.height = static_cast<int>(height);
  info.x_resolution = x * per_inch;
  info.y_resolution = y * per_inch;
  info.bits_per_pixel = samples * bits;
  return info;
}

PageImageInfo PngInfo(const std::string& path) {
  PageImageInfo info;
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return info;
  // Errors leave by the jump below, silently: the caller sees an empty result.
  png_structp png = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp failed, png_const_charp) { png_longjmp(failed, 1); },
      [](png_structp, png_const_charp) {});
  png_infop header = png ? png_create_info_struct(png) : nullptr;
  if (!header) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return info;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &header, nullptr);
    return PageImageInfo{};
  }
  png_init_io(png, file.get());
  png_read_info(png, header);
  info.width = static_cast<int>(png_get_image_width(png, header));
  info.height = static_cast<int>(png_get_image_height(png, header));
  info.bits_per_pixel = png_get_channels(png, header) * png_get_bit_depth(png, header);
  png_uint_32 x = 0, y = 0;
  int unit = PNG_RESOLUTION_UNKNOWN;
  if (png_get_pHYs(png, header, &x, &y, &unit) && unit == PNG_RESOLUTION_METER) {
    info.x_resolution = x * kMetresPerInch;
    info.y_resolution = y * kMetresPerInch;
  }
  png_destroy_read_struct(&png, &header, nullptr);
  return info;
}

// libjpeg ends the process on an error unless the handler leaves by a jump.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

PageImageInfo JpegInfo(const std::string& path) {
  PageImageInfo info;
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return info;
  jpeg_decompress_struct jpeg;
  JpegErrors errors;
  jpeg.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFailed;
  errors.manager.output_message = [](j_common_ptr) {};
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&jpeg);
    return PageImageInfo{};
  }
  jpeg_create_decompress(&jpeg);
  jpeg_stdio_src(&jpeg, file.get());
  jpeg_read_header(&jpeg, TRUE);
  info.width = static_cast<int>(jpeg.image_width);
  info.height = static_cast<int>(jpeg.image_height);
  info.bits_per_pixel = 8 * jpeg.num_components;
  // Unit 0 gives only the aspect ratio, no resolution.
  const double per_inch = jpeg.density_unit == 1 ? 1.0 : jpeg.density_unit == 2 ? kCmPerInch : 0.0;
  info.x_resolution = jpeg.X_density * per_inch;
  info.y_resolution = jpeg.Y_density * per_inch;
  jpeg_destroy_decompress(&jpeg);
  return info;
}

PageImageInfo OtherInfo(const std::string& path) {
  PageImageInfo info;
  cv::Mat image = cv::imread(path, cv::IMREAD_UNCHANGED);
  if (image.empty()) return info;
  info.width = image.cols;
  info.height = image.rows;
  info.bits_per_pixel = image.channels() * static_cast<int>(image.elemSize1()) * 8;
  return info;
}

}  // namespace

PageImageInfo ReadPageImageInfo(const std::string& path) {
  const std::string lower = ToLowerAscii(path);
  if (IsTiffFile(path)) return TiffInfo(path);
  if (lower.ends_with(".png")) return PngInfo(path);
  if (lower.ends_with(".jpg") || lower.ends_with(".jpeg")) return JpegInfo(path);
  return OtherInfo(path);
}
