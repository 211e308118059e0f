// What a page image records about itself, read from its headers by the format's own library
// (libtiff, libpng, libjpeg; a BMP's header read here), without decoding the pixels.

#include "PageFileCheck.h"
#include "PageImage.h"
#include "TiffFile.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

constexpr double kCmPerInch = 2.54;
constexpr double kMetresPerInch = 0.0254;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// PNG and BMP keep whole dots per metre, the dpi a scanner set rounded to them (300 dpi is
// 11811, 299.9994 dpi back): the dpi is the whole number they stand for.
double DpiOfDotsPerMetre(double dots_per_metre) { return std::round(dots_per_metre * kMetresPerInch); }

PageImageInfo TiffInfo(const std::string& path, int frame) {
  PageImageInfo info;
  TiffHandle handle = OpenTiffForReading(path);
  TIFF* tiff = handle.get();
  if (!tiff || frame < 0 || !TIFFSetDirectory(tiff, static_cast<tdir_t>(frame))) return info;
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
    info.x_resolution = DpiOfDotsPerMetre(x);
    info.y_resolution = DpiOfDotsPerMetre(y);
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

// The file header and the header after it (Windows' BITMAPCOREHEADER of 12 bytes, or one of
// the BITMAPINFOHEADER family); the height is negative for rows stored top down.
PageImageInfo BmpInfo(const std::string& path) {
  std::array<unsigned char, 46> head{};
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  const auto got = in.gcount();
  const auto u16 = [&](size_t at) { return static_cast<unsigned>(head[at] | head[at + 1] << 8); };
  const auto i32 = [&](size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(head[at]) | static_cast<uint32_t>(head[at + 1]) << 8 |
                                static_cast<uint32_t>(head[at + 2]) << 16 | static_cast<uint32_t>(head[at + 3]) << 24);
  };
  PageImageInfo info;
  if (got < 26) return info;
  if (i32(14) == 12) {
    info.width = static_cast<int>(u16(18));
    info.height = static_cast<int>(u16(20));
    info.bits_per_pixel = static_cast<int>(u16(24));
    return info;
  }
  if (got < 46) return info;
  const long long height = std::llabs(static_cast<long long>(i32(22)));
  if (i32(18) <= 0 || height > INT32_MAX) return info;
  info.width = i32(18);
  info.height = static_cast<int>(height);
  info.bits_per_pixel = static_cast<int>(u16(28));
  info.x_resolution = DpiOfDotsPerMetre(std::max(0, i32(38)));
  info.y_resolution = DpiOfDotsPerMetre(std::max(0, i32(42)));
  return info;
}

}  // namespace

PageImageInfo ReadPageImageInfo(const std::string& path, int frame) {
  const PageFileKind kind = PageFileKindOf(path);
  if (kind != PageFileKind::Tiff && frame != 0) return {};
  switch (kind) {
    case PageFileKind::Tiff:
      return TiffInfo(path, frame);
    case PageFileKind::Png:
      return PngInfo(path);
    case PageFileKind::Jpeg:
      return JpegInfo(path);
    case PageFileKind::Bmp:
      return BmpInfo(path);
    default:
      return {};
  }
}
