#pragma once
// Files for the intake's tests, made at run time: ordinary ones (a 600 dpi A4 colour JPEG, a
// CMYK JPEG, a 16-bit PNG, multipage TIFFs in G4, LZW and JPEG, PDFs of one image in each
// colour space, a PDF of many pages, an encrypted one) and hostile ones (a TIFF of 2 KB that
// declares 40000 × 40000 pixels, a PDF whose image stream inflates to hundreds of MiB, a zip
// bomb, a truncated PDF, files whose names lie about them). Users link zlib, libtiff, libjpeg,
// qpdf and minizip.

#include <tests/support/RawPdf.h>

#include <opencv2/core.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace intake_fixtures {

std::string Deflate(const std::string& data);
// `bytes` zero bytes deflated at level 9, a chunk at a time (the zeros are never held whole).
std::string DeflatedZeros(std::size_t bytes);

// One image of a PDF page: its dictionary entries besides /Type, /Subtype, /Width, /Height
// and /Length ("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"), and its
// stored (encoded) data.
struct PdfImage {
  int width = 0, height = 0;
  std::string entries;
  std::string data;
};
// One page of `points_wide` × `points_high` points showing the image over all of it.
bool WriteImagePdf(const std::string& path, const PdfImage& image, double points_wide, double points_high);
// The 2000 × 100 DeviceRGB image of 8 bits, its left half red and its right half blue.
PdfImage RgbStripImage();
// A DeviceGray 8-bit, 1-bit, DeviceCMYK and Indexed image of width × height (Flate).
PdfImage GrayImage(int width, int height);
PdfImage BilevelImage(int width, int height);
PdfImage CmykImage(int width, int height);
PdfImage IndexedImage(int width, int height);
// A grey image of width × height whose Flate stream inflates to `inflated` bytes of zeros.
PdfImage InflatingImage(int width, int height, const std::string& space, std::size_t inflated);
// A JPX stream whose codestream declares `width` × `height`; the dictionary declares 100 × 100.
PdfImage JpxImage(long long width, long long height);

// `pages` pages of 144 × 144 points, each a filled square; no text and no images.
bool WriteManyPagePdf(const std::string& path, int pages);
// One empty page of `points_wide` × `points_high` points.
bool WriteEmptyPagePdf(const std::string& path, double points_wide, double points_high);
// The PDF at `source` encrypted (AES-256): `user` empty opens without a password.
bool WriteEncryptedPdf(const std::string& source, const std::string& target, const std::string& user,
                       const std::string& owner);
// The first `share` of the file at `source`.
bool WriteTruncatedCopy(const std::string& source, const std::string& target, double share);

// A JPEG through libjpeg at `quality` with a JFIF density of `dpi`; `cmyk` writes four
// Adobe CMYK components; `exif`, when given, is written as its APP1 segment.
bool WriteJpeg(const std::string& path, const cv::Mat& bgr, int dpi, bool cmyk = false, int quality = 90,
               const std::string& exif = "");
// An EXIF block as a JPEG's APP1 segment holds it ("Exif\0\0", then a little-endian TIFF
// header and one directory) recording only the orientation (1 to 8: 6 and 8 turn the page a
// quarter as it is shown).
std::string ExifOrientationBlock(int orientation);
// A PNG of the image through OpenCV, with a pHYs chunk of `dpi` when it is not 0 and, when
// `exif` (an ExifOrientationBlock) is given, an eXIf chunk of it.
bool WritePng(const std::string& path, const cv::Mat& bgr, int dpi, const std::string& exif = "");
// A drawn A4 page at 600 dpi (4961 × 7016, lines of text and grey shading): several MB.
cv::Mat A4Page600Dpi();
// A multipage TIFF of the frames at `dpi`: COMPRESSION_CCITTFAX4 makes 1-bit pages (ink
// below 128), COMPRESSION_LZW 8-bit grey, COMPRESSION_JPEG RGB.
bool WriteMultipageTiff(const std::string& path, const std::vector<cv::Mat>& frames, int compression, int dpi);
// A G4 TIFF of about 2 KB whose one strip declares width × height pixels.
bool WriteDeclaredTiff(const std::string& path, unsigned width, unsigned height);
// `frames` frames of width × height, each with its number drawn on it.
std::vector<cv::Mat> NumberedFrames(int frames, int width, int height, bool colour);

// A zip archive of one entry `name` holding `bytes` zero bytes, deflated at level 9.
bool WriteZipOfZeros(const std::string& path, const std::string& name, std::size_t bytes);
// A zip archive of entries (name, data); `link_target` not empty adds "link" as a symbolic
// link (Unix attributes) to it.
bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
              const std::string& link_target = "");

// The peak resident memory of this process so far (VmHWM of /proc/self/status), in bytes;
// of another process with `pid`.
long long PeakMemoryBytes(int pid = 0);

}  // namespace intake_fixtures
