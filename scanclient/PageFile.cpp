#include "PageFile.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

namespace {

std::string HexName(uint32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "ntw%X.tmp", number);
  return name;
}

// libjpeg reports a failure by calling error_exit, which must not return: it jumps back into
// EncodeJpeg, where nothing with a destructor lives.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void LeaveJpeg(j_common_ptr codec) { std::longjmp(reinterpret_cast<JpegError*>(codec->err)->back, 1); }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The rows as JPEG into the open file; false when libjpeg failed. The rows are handed over as
// they are (RGB or grey), so no colour conversion is needed.
bool EncodeJpeg(const ScanPage& page, std::FILE* file, int quality) {
  jpeg_compress_struct codec{};
  JpegError error{};
  codec.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = LeaveJpeg;
  if (setjmp(error.back)) {
    jpeg_destroy_compress(&codec);
    return false;
  }
  jpeg_create_compress(&codec);
  jpeg_stdio_dest(&codec, file);
  codec.image_width = static_cast<JDIMENSION>(page.width);
  codec.image_height = static_cast<JDIMENSION>(page.height);
  const bool rgb = page.bitsPerPixel == 24;
  codec.input_components = rgb ? 3 : 1;
  codec.in_color_space = rgb ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, quality, TRUE);
  jpeg_start_compress(&codec, TRUE);
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(page.data.data() + static_cast<size_t>(codec.next_scanline) * page.bytesPerLine);
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  return true;
}

bool SaveJpeg(const ScanPage& page, const std::string& path, int quality) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file || !EncodeJpeg(page, file.get(), quality)) return false;
  return std::fclose(file.release()) == 0;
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
