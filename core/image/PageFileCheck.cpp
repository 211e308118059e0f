/*
 * Tells a file's kind from its first bytes and lets through only images whose declared sizes keep
 * to the limits. CheckPageImageFile picks the route by kind: TIFF files are walked frame by frame,
 * the other accepted formats need one look at their headers, and everything else ends in
 * RefuseIntake, which throws.
 */
#include "PageFileCheck.h"

#include "PageImage.h"
#include "TiffFile.h"
#include "files/IntakeLimits.h"

#include <array>
#include <fstream>
#include <string_view>

namespace {

// PDF readers accept the header anywhere in the first kilobyte, after other bytes.
constexpr std::size_t kPdfHeaderWindow = 1024;

bool IsBmpHeader(std::string_view bytes) {
  // Two letters alone would match plain text, so the layout size at bytes 14 to 17 must fit too,
  // hence the 18 bytes. It is little-endian: 28 00 00 00 in hex is 40.
  if (bytes.size() < 18 || !bytes.starts_with("BM")) return false;
  const auto byte = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])); };
  // The size of the header after the file header names one of the known layouts.
  const unsigned header = byte(14) | byte(15) << 8 | byte(16) << 16 | byte(17) << 24;
  return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 || header == 124;
}

int TiffFrames(const std::string& path, const std::string& name) {
  TiffHandle tiff = OpenTiffForReading(path);
  if (!tiff) RefuseIntake("image", name, "the TIFF file cannot be read");
  const long long max_pages = IntakeLimits::Current().max_pages;
  int frames = 0;
  // The file opens at its first directory, so that one is checked before moving on. Counting stops
  // at the first frame over the limit instead of running through a longer chain.
  do {
    if (++frames > max_pages)
      RefuseIntake("image", name, "it has more pages than the limit of " + GroupedNumber(max_pages));
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    CheckPixelLimit("image", name, width, height, frames == 1 ? "" : "page " + std::to_string(frames) + ": ");
  } while (TIFFReadDirectory(tiff.get()));
  return frames;
}

}  // namespace

PageFileKind PageFileKindOf(const std::string& path) {
  std::array<char, kPdfHeaderWindow> head{};
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), head.size());
  // gcount is 0 for a file that cannot be opened, which then counts as Unknown.
  return PageFileKindOfBytes(std::string_view(head.data(), static_cast<std::size_t>(in.gcount())));
}

PageFileKind PageFileKindOfBytes(std::string_view bytes) {
  bytes = bytes.substr(0, kPdfHeaderWindow);
  // The lengths are given because a literal would otherwise end at its NUL, and "MM" alone would
  // match.
  if (bytes.starts_with(std::string_view("II*\0", 4)) || bytes.starts_with(std::string_view("MM\0*", 4)) ||
      bytes.starts_with(std::string_view("II+\0", 4)) || bytes.starts_with(std::string_view("MM\0+", 4)))
    return PageFileKind::Tiff;
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return PageFileKind::Png;
  if (bytes.starts_with("\xFF\xD8\xFF")) return PageFileKind::Jpeg;
  if (IsBmpHeader(bytes)) return PageFileKind::Bmp;
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return PageFileKind::Gif;
  // Tried last, as it may match deep in the bytes: an image that happens to hold this text keeps
  // its own kind.
  if (bytes.find("%PDF-") != std::string_view::npos) return PageFileKind::Pdf;
  return PageFileKind::Unknown;
}

int CheckPageImageFile(const std::string& path, const std::string& name) {
  switch (PageFileKindOf(path)) {
    case PageFileKind::Tiff:
      return TiffFrames(path, name);
    case PageFileKind::Jpeg:
    case PageFileKind::Png:
    case PageFileKind::Bmp: {
      const PageImageInfo info = ReadPageImageInfo(path);
      if (info.width == 0 || info.height == 0) RefuseIntake("image", name, "its header cannot be read");
      CheckPixelLimit("image", name, info.width, info.height);
      return 1;
    }
    case PageFileKind::Gif:
      // GIF is recognised so that the reason is plain; the system has never read it.
      RefuseIntake("image", name, "GIF images are not read");
    case PageFileKind::Pdf:
      RefuseIntake("image", name, "the file holds a PDF document, not an image");
    case PageFileKind::Unknown:
      break;
  }
  RefuseIntake("image", name, "the file is not a JPEG, PNG, TIFF or BMP image");
}
