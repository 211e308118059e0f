#pragma once
// What one file taken in may ask of a program: the pixels of one page image, the pages of one
// file, and what a zip archive in an input folder may unpack. Every reader of page images
// keeps to them, with or without a client at hand (OCR and thumbnails read pages too), so
// they are one value per process: the station configuration's `<intake …/>`, set when it is
// loaded, and therefore the same for the web server and the batch servers of a station.

#include <stdexcept>
#include <string>

struct IntakeLimits {
  // A 600 dpi A3 colour page is 7016 × 9921 ≈ 70 million pixels.
  long long max_pixels = 80'000'000;
  int max_pages = 3000;
  long long zip_max_bytes = 2048LL << 20;  // unpacked, all entries of one archive together
  int zip_max_entries = 10000;
  // Unpacked bytes per byte of the archive; a small archive may always unpack
  // kZipRatioFreeBytes (text files pack that well too).
  int zip_max_ratio = 100;
  static constexpr long long kZipRatioFreeBytes = 10LL << 20;

  // The bytes an archive of `archive_bytes` may unpack to.
  long long ZipAllowance(long long archive_bytes) const;

  // The limits of this process (the defaults until a station configuration is loaded).
  static IntakeLimits Current();
  static void Use(const IntakeLimits& limits);
};

// A file that intake refuses: what() names the file and the reason ("image 'x.tif': 40000 ×
// 40000 pixels is over the limit of 80,000,000"). Nothing of the file was taken.
class IntakeRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The number with its thousands grouped by commas ("80,000,000").
std::string GroupedNumber(long long value);
// "<what> '<name>': <reason>", the form of every refusal.
[[noreturn]] void RefuseIntake(const std::string& what, const std::string& name, const std::string& reason);
// Refuses an image of width × height pixels over the pixel limit; `part` goes before the
// reason ("page 2: ").
void CheckPixelLimit(const std::string& what, const std::string& name, long long width, long long height,
                     const std::string& part = "");
