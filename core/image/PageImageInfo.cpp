// What a page image records about itself, read from its headers by the format's own library
// (libtiff, libpng, libjpeg, and libexif for the orientation a JPEG or PNG records; a BMP's
// header read here), without decoding the pixels.

#include "PageFileCheck.h"
#include "PageImage.h"
#include "TiffFile.h"

#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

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

// The EXIF orientation (1 to 8; 1 when none is recorded) of an EXIF block that starts with
// "Exif\0\0", as libexif reads it.
int ExifOrientation(const unsigned char* data, unsigned size) {
  std::unique_ptr<ExifData, void (*)(ExifData*)> exif(exif_data_new_from_data(data, size), exif_data_unref);
  if (!exif) return 1;
  ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2) return 1;
  const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// OpenCV turns a JPEG or PNG by its EXIF orientation as it decodes it; orientations 5 to 8
// turn it a quarter, so the page it shows has the recorded axes swapped.
PageImageInfo Oriented(PageImageInfo info, int orientation) {
  if (orientation >= 5) {
    std::swap(info.width, info.height);
    std::swap(info.x_resolution, info.y_resolution);
  }
  return info;
}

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
  png_uint_32 exif_size = 0;
  png_bytep exif = nullptr;
  int orientation = 1;
  if (png_get_eXIf_1(png, header, &exif_size, &exif) && exif_size > 0) {
    // The chunk holds the EXIF block without the "Exif\0\0" that libexif looks for.
    std::basic_string<unsigned char> block(reinterpret_cast<const unsigned char*>("Exif\0\0"), 6);
    block.append(exif, exif_size);
    orientation = ExifOrientation(block.data(), static_cast<unsigned>(block.size()));
  }
  png_destroy_read_struct(&png, &header, nullptr);
  return Oriented(info, orientation);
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
  jpeg_save_markers(&jpeg, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&jpeg, TRUE);
  info.width = static_cast<int>(jpeg.image_width);
  info.height = static_cast<int>(jpeg.image_height);
  info.bits_per_pixel = 8 * jpeg.num_components;
  // Unit 0 gives only the aspect ratio, no resolution.
  const double per_inch = jpeg.density_unit == 1 ? 1.0 : jpeg.density_unit == 2 ? kCmPerInch : 0.0;
  info.x_resolution = jpeg.X_density * per_inch;
  info.y_resolution = jpeg.Y_density * per_inch;
  int orientation = 1;
  for (jpeg_saved_marker_ptr marker = jpeg.marker_list; marker && orientation == 1; marker = marker->next)
    if (marker->data_length > 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0)
      orientation = ExifOrientation(marker->data, marker->data_length);
  jpeg_destroy_decompress(&jpeg);
  return Oriented(info, orientation);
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
