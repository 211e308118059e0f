/*
 * Makes PDF, JPEG, PNG, TIFF and zip files on disk and reads a process's peak memory. Functions
 * returning a PdfImage pair dictionary entries with encoded data, and WriteImagePdf wraps such a
 * pair into a one-page document through RawPdf. Finished pictures go through libjpeg, OpenCV,
 * libtiff or qpdf, while files whose declared size must differ from their data are put together
 * byte by byte, since a library would write matching values. Writers tell of success by their bool
 * result, and WriteEncryptedPdf and WriteTruncatedCopy work on a file made earlier.
 */
#include "IntakeFixtures.h"

#include <jpeglib.h>
#include <minizip/zip.h>
#include <tiffio.h>
#include <zlib.h>

// Must stand before the qpdf headers, which read it to choose their pointer interface: at 4 they
// use std::shared_ptr and leave PointerHolder out.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace intake_fixtures {

std::string Deflate(const std::string& data) {
  // compressBound gives the worst case, which is more than the input when data does not shrink, so
  // one compress2 call has room. That call then sets size to the bytes used, and the resize below
  // cuts the rest.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 9);
  out.resize(size);
  return out;
}

std::string DeflatedZeros(std::size_t bytes) {
  z_stream stream{};
  deflateInit(&stream, 9);
  const std::vector<unsigned char> zeros(1 << 20, 0);
  std::vector<unsigned char> chunk(1 << 16);
  std::string out;
  // Has no condition because the end depends on zlib: the last piece goes in with Z_FINISH and the
  // loop leaves on Z_STREAM_END. For 2.5 MiB the pieces are 1, 1 and 0.5 MiB; for 0 bytes the
  // first pass already finishes and gives a valid empty stream.
  for (std::size_t left = bytes;;) {
    const std::size_t now = std::min(left, zeros.size());
    left -= now;
    // Each round points back at the same zeros, as deflate moves next_in forward. The cast only
    // meets zlib's non-const field; deflate does not write to its input.
    stream.next_in = const_cast<unsigned char*>(zeros.data());
    stream.avail_in = static_cast<uInt>(now);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    // A completely filled chunk may mean that more output is waiting, so deflate runs again until
    // it leaves room. Stopping earlier would lose input when next_in is reset.
    do {
      stream.next_out = chunk.data();
      stream.avail_out = static_cast<uInt>(chunk.size());
      result = deflate(&stream, flush);
      out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - stream.avail_out);
    } while (stream.avail_out == 0);
    if (flush == Z_FINISH && result == Z_STREAM_END) break;
  }
  deflateEnd(&stream);
  return out;
}

bool WriteImagePdf(const std::string& path, const PdfImage& image, double points_wide, double points_high) {
  RawPdf pdf;
  // The numbers are reserved first because the objects refer to each other: the page names its
  // parent and the page tree names the page. Set fills them in once both are known.
  const int catalog = pdf.Reserve(), pages = pdf.Reserve();
  const int picture = pdf.AddStream("/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) +
                                        " /Height " + std::to_string(image.height) + " " + image.entries,
                                    image.data);
  std::ostringstream draw;
  // PDF draws an image into a unit square, so the cm matrix stretches it to the page's size in
  // points whatever its pixel count. The stream writes six significant digits, 841.8898 as 841.89.
  draw << "q " << points_wide << " 0 0 " << points_high << " 0 0 cm /Im0 Do Q";
  const int content = pdf.AddStream("", draw.str());
  std::ostringstream page;
  page << "<< /Type /Page /Parent " << pages << " 0 R /MediaBox [0 0 " << points_wide << " " << points_high
       << "] /Resources << /XObject << /Im0 " << picture << " 0 R >> >> /Contents " << content << " 0 R >>";
  const int leaf = pdf.Add(page.str());
  pdf.Set(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  pdf.Set(pages, "<< /Type /Pages /Kids [" + std::to_string(leaf) + " 0 R] /Count 1 >>");
  return pdf.Write(path, catalog);
}

namespace {

// `space` is the whole run of entries including the /ColorSpace key and the bit depth, unlike in
// InflatingImage, which takes only the colour space's value.
PdfImage Flate(int width, int height, const std::string& space, const std::string& pixels) {
  return {width, height, space + " /Filter /FlateDecode", Deflate(pixels)};
}

}  // namespace

PdfImage RgbStripImage() {
  const int width = 2000, height = 100;
  std::string pixels;
  // Pixels are appended row by row, three bytes each. The literals need an explicit length because
  // they hold zero bytes, at which a plain C string would end.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels += x < width / 2 ? std::string("\xFF\x00\x00", 3) : std::string("\x00\x00\xFF", 3);
  return Flate(width, height, "/ColorSpace /DeviceRGB /BitsPerComponent 8", pixels);
}

PdfImage GrayImage(int width, int height) {
  std::string pixels;
  // A diagonal ramp: each row starts one level higher than the row above, and the level wraps from
  // 255 to 0.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels += static_cast<char>((x + y) % 256);
  return Flate(width, height, "/ColorSpace /DeviceGray /BitsPerComponent 8", pixels);
}

PdfImage BilevelImage(int width, int height) {
  // PDF rows start on a byte boundary, so the width is rounded up to whole bytes: 10 pixels take 2
  // bytes, the last 6 bits being padding.
  const int row = (width + 7) / 8;
  std::string pixels(static_cast<size_t>(row) * height, '\xFF');
  // In DeviceGray a 0 bit is black, so rows 0, 4, 8 and so on become black lines on white.
  for (int y = 0; y < height; y += 4) std::memset(pixels.data() + static_cast<size_t>(y) * row, 0, row);
  return Flate(width, height, "/ColorSpace /DeviceGray /BitsPerComponent 1", pixels);
}

PdfImage CmykImage(int width, int height) {
  std::string pixels;
  // No cyan, full magenta, full yellow and no black: a plain red once converted.
  for (int i = 0; i < width * height; ++i) pixels += std::string("\x00\xFF\xFF\x00", 4);
  return Flate(width, height, "/ColorSpace /DeviceCMYK /BitsPerComponent 8", pixels);
}

PdfImage IndexedImage(int width, int height) {
  std::string pixels;
  // The bytes are palette indexes, not colours. The palette below has 1 as its highest index, so
  // it holds two RGB triples: index 0 is red and index 1 blue. With an odd width the right half is
  // the wider one.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels += static_cast<char>(x < width / 2 ? 0 : 1);
  return Flate(width, height, "/ColorSpace [/Indexed /DeviceRGB 1 <FF00000000FF>] /BitsPerComponent 8", pixels);
}

PdfImage InflatingImage(int width, int height, const std::string& space, std::size_t inflated) {
  // The stream's length comes from `inflated` alone and is not tied to the declared size: 100 ×
  // 100 in DeviceGray needs 10000 bytes, however many the stream yields.
  return {width, height, "/ColorSpace " + space + " /BitsPerComponent 8 /Filter /FlateDecode", DeflatedZeros(inflated)};
}

// The codestream stops right after its header, without tile data, so only the declared size can be
// read from it. The segment length 0x0029 is 41 bytes: 2 + 2 + 8 × 4 + 2 + 3, the last 3 for the
// single component, so a second component would change it.
PdfImage JpxImage(long long width, long long height) {
  auto be32 = [](long long v) {
    std::string out(4, '\0');
    // Highest byte first, as JPEG 2000 stores numbers: 40000 becomes 00 00 9C 40. Bits above the
    // 32nd are dropped.
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    return out;
  };
  // SOC, SIZ: Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz, tile sizes and offsets, one component.
  std::string codestream = std::string("\xFF\x4F\xFF\x51\x00\x29\x00\x00", 8) + be32(width) + be32(height) + be32(0) +
                           be32(0) + be32(width) + be32(height) + be32(0) + be32(0) +
                           std::string("\x00\x01\x07\x01\x01", 5) + std::string("\xFF\xD9", 2);
  return {100, 100, "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /JPXDecode", codestream};
}

bool WriteManyPagePdf(const std::string& path, int pages) {
  RawPdf pdf;
  const int catalog = pdf.Reserve(), tree = pdf.Reserve();
  // One content stream serves all the pages, so each further page costs only its small dictionary
  // and its reference in the tree.
  const int content = pdf.AddStream("", "0 0 1 rg 20 20 100 100 re f");
  std::string kids;
  for (int page = 0; page < pages; ++page)
    kids += std::to_string(pdf.Add("<< /Type /Page /Parent " + std::to_string(tree) +
                                   " 0 R /MediaBox [0 0 144 144] /Resources << >> /Contents " +
                                   std::to_string(content) + " 0 R >>")) +
            " 0 R ";
  pdf.Set(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  pdf.Set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  return pdf.Write(path, catalog);
}

bool WriteEmptyPagePdf(const std::string& path, double points_wide, double points_high) {
  RawPdf pdf;
  const int catalog = pdf.Reserve(), tree = pdf.Reserve();
  std::ostringstream page;
  // The page has no /Contents entry at all, which PDF reads as a blank page.
  page << "<< /Type /Page /Parent " << tree << " 0 R /MediaBox [0 0 " << points_wide << " " << points_high
       << "] /Resources << >> >>";
  const int leaf = pdf.Add(page.str());
  pdf.Set(catalog, "<< /Type /Catalog /Pages " + std::to_string(tree) + " 0 R >>");
  pdf.Set(tree, "<< /Type /Pages /Kids [" + std::to_string(leaf) + " 0 R] /Count 1 >>");
  return pdf.Write(path, catalog);
}

bool WriteEncryptedPdf(const std::string& source, const std::string& target, const std::string& user,
                       const std::string& owner) {
  try {
    QPDF pdf;
    pdf.processFile(source.c_str());
    // qpdf reads objects from the source while it writes, so `target` must be a different file.
    QPDFWriter writer(pdf, target.c_str());
    // Every permission is granted, printing is full and the metadata is encrypted too, so the
    // passwords are the only thing that sets the copy apart. qpdf reports failures, such as an
    // unreadable source, by exceptions, which become false below.
    writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, true, true, true, true, true, qpdf_r3p_full,
                                     true);
    writer.write();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool WriteTruncatedCopy(const std::string& source, const std::string& target, double share) {
  std::ifstream in(source, std::ios::binary);
  // Read whole before the target is opened, since trunc would empty the source if both paths named
  // one file.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  // The product is rounded down: half of 1001 bytes is 500. `share` must lie between 0 and 1, as
  // the count is taken straight from the buffer.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() * share));
  return static_cast<bool>(out);
}

// `bgr` must have three 8-bit channels, as rows are read as Vec3b. libjpeg's standard error
// handler ends the process on a fatal error, so false comes only from opening or closing the file.
bool WriteJpeg(const std::string& path, const cv::Mat& bgr, int dpi, bool cmyk, int quality, const std::string& exif) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct jpeg;
  jpeg_error_mgr errors;
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  jpeg_stdio_dest(&jpeg, file);
  jpeg.image_width = static_cast<JDIMENSION>(bgr.cols);
  jpeg.image_height = static_cast<JDIMENSION>(bgr.rows);
  jpeg.input_components = cmyk ? 4 : 3;
  jpeg.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // Needs in_color_space set first, as the defaults derive from it, and resets quality and
  // density, so those are set afterwards.
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, quality, TRUE);
  jpeg.density_unit = 1;
  jpeg.X_density = jpeg.Y_density = static_cast<UINT16>(dpi);
  jpeg_start_compress(&jpeg, TRUE);
  // A marker has to be written after jpeg_start_compress and before the first scanline. One
  // segment holds at most 65533 bytes of data.
  if (!exif.empty())
    jpeg_write_marker(&jpeg, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned>(exif.size()));
  std::vector<unsigned char> row(static_cast<size_t>(bgr.cols) * jpeg.input_components);
  while (jpeg.next_scanline < jpeg.image_height) {
    const cv::Vec3b* pixels = bgr.ptr<cv::Vec3b>(static_cast<int>(jpeg.next_scanline));
    for (int x = 0; x < bgr.cols; ++x) {
      const cv::Vec3b p = pixels[x];
      if (cmyk) {
        // Adobe's CMYK JPEGs store the inks inverted.
        const unsigned char k = static_cast<unsigned char>(255 - std::max({p[0], p[1], p[2]}));
        unsigned char* out = &row[static_cast<size_t>(x) * 4];
        // k is what the brightest channel lacks, so no ink goes below 0. For red 120, green 20,
        // blue 20: k is 135, cyan 0, magenta and yellow 100, and the bytes stored are 255, 155,
        // 155 and 120.
        out[0] = static_cast<unsigned char>(255 - (255 - p[2] - k));
        out[1] = static_cast<unsigned char>(255 - (255 - p[1] - k));
        out[2] = static_cast<unsigned char>(255 - (255 - p[0] - k));
        out[3] = static_cast<unsigned char>(255 - k);
      } else {
        unsigned char* out = &row[static_cast<size_t>(x) * 3];
        // OpenCV keeps blue first while the file was declared as RGB, so the outer two channels
        // change places.
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
      }
    }
    JSAMPROW rows[] = {row.data()};
    // Also moves next_scanline on, which is what ends the loop.
    jpeg_write_scanlines(&jpeg, rows, 1);
  }
  jpeg_finish_compress(&jpeg);
  jpeg_destroy_compress(&jpeg);
  // The last buffered bytes are written here, so a full disk may show only in this result.
  return std::fclose(file) == 0;
}

std::string ExifOrientationBlock(int orientation) {
  std::string block("Exif\0\0II*\0\x08\0\0\0", 14);     // the TIFF header: its directory at offset 8
  block += std::string("\x01\0", 2);                    // one entry:
  block += std::string("\x12\x01\x03\0\x01\0\0\0", 8);  // tag 0x0112 (orientation), SHORT, 1 value
  // A SHORT sits in the first two bytes of the four-byte value field, low byte first: orientation
  // 6 gives 06 00 00 00.
  block += static_cast<char>(orientation);
  block += std::string(3, '\0');
  return block + std::string(4, '\0');  // no further directory
}

namespace {

std::string BigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// A PNG chunk: length, type, data and the CRC of type and data.
std::string PngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  // The length counts the data alone, not type or CRC: a pHYs chunk of 9 data bytes says 9 and
  // takes 21 in the file.
  return BigEndian32(static_cast<uint32_t>(data.size())) + body + BigEndian32(static_cast<uint32_t>(crc));
}

}  // namespace

bool WritePng(const std::string& path, const cv::Mat& bgr, int dpi, const std::string& exif) {
  std::vector<uchar> encoded;
  if (!cv::imencode(".png", bgr, encoded)) return false;
  // The signature (8 bytes) and IHDR (25) first; the chunks that describe the image follow.
  constexpr std::size_t kHeader = 33;
  std::string png(encoded.begin(), encoded.end());
  std::string chunks;
  if (dpi > 0) {
    // pHYs counts pixels per metre, and its last byte 1 names that unit: 300 dpi is 300 / 0.0254,
    // rounded to 11811.
    const uint32_t per_metre = static_cast<uint32_t>(std::lround(dpi / 0.0254));
    chunks += PngChunk("pHYs", BigEndian32(per_metre) + BigEndian32(per_metre) + std::string(1, '\1'));
  }
  if (!exif.empty()) chunks += PngChunk("eXIf", exif.substr(6));  // without "Exif\0\0"
  // Directly after IHDR, because pHYs has to come before the image data.
  png.insert(kHeader, chunks);
  std::ofstream out(path, std::ios::binary);
  out << png;
  // Flushed before the state is read, so that a failed write is seen here and not lost in the
  // destructor.
  return static_cast<bool>(out.flush());
}

cv::Mat A4Page600Dpi() {
  // 210 × 297 mm at 600 dpi: 210 / 25.4 × 600 is 4960.6 and 297 / 25.4 × 600 is 7015.7, both
  // rounded up.
  cv::Mat page(7016, 4961, CV_8UC3, cv::Scalar(250, 250, 250));
  cv::Mat shade(page.size(), CV_8UC3);
  // The upper bound is exclusive, so 0 to 23 is taken off and the paper lies between 227 and 250.
  // The values come from OpenCV's default generator, so they depend on what was drawn from it
  // before.
  cv::randu(shade, cv::Scalar::all(0), cv::Scalar::all(24));  // paper grain: what makes a scan several MB
  page -= shade;
  // Baselines run from 500 to 500 + 105 × 59 = 6695, within the 7016 rows.
  for (int line = 0; line < 60; ++line)
    cv::putText(page, "Factura 2026-" + std::to_string(1000 + line) + "  Papeleria Central  1.234,50 EUR",
                cv::Point(300, 500 + 105 * line), cv::FONT_HERSHEY_SIMPLEX, 3.0, cv::Scalar(20, 20, 120), 6);
  return page;
}

bool WriteMultipageTiff(const std::string& path, const std::vector<cv::Mat>& frames, int compression, int dpi) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  bool written = true;
  for (const cv::Mat& frame : frames) {
    // The compression alone picks the pixel form: JPEG takes RGB, G4 one bit per pixel, and the
    // rest 8-bit grey. Frames of one or three channels are converted to fit.
    const bool bilevel = compression == COMPRESSION_CCITTFAX4, colour = compression == COMPRESSION_JPEG;
    cv::Mat pixels;
    if (colour && frame.channels() == 1)
      cv::cvtColor(frame, pixels, cv::COLOR_GRAY2RGB);
    else if (colour)
      cv::cvtColor(frame, pixels, cv::COLOR_BGR2RGB);
    else if (frame.channels() == 3)
      cv::cvtColor(frame, pixels, cv::COLOR_BGR2GRAY);
    else
      pixels = frame;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(pixels.cols));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(pixels.rows));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bilevel ? 1 : 8);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // With MINISWHITE a 0 bit is white, so the packing below sets bits for ink.
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 bilevel  ? PHOTOMETRIC_MINISWHITE
                 : colour ? PHOTOMETRIC_RGB
                          : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // A JPEG strip must be a multiple of the coding block's height, 8 or 16 rows, except the last
    // one. The other pages are a single strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, colour ? 16u : static_cast<uint32_t>(pixels.rows));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
    // libtiff knows this tag only once the JPEG compression has been set, hence its place after
    // COMPRESSION.
    if (colour) TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 80);
    std::vector<unsigned char> row(bilevel ? (pixels.cols + 7) / 8 : pixels.step[0]);
    for (int y = 0; y < pixels.rows && written; ++y) {
      const unsigned char* line = pixels.ptr<unsigned char>(y);
      if (bilevel) {
        // Bits are only added below, so ink of the previous row would otherwise stay.
        std::fill(row.begin(), row.end(), 0);
        // Eight pixels to a byte, the leftmost in the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < pixels.cols; ++x)
          if (line[x] < 128) row[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
      } else {
        std::copy(line, line + row.size(), row.begin());
      }
      written = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    // Ends the page and starts an empty directory, which is why the tags are set anew for each
    // frame. After a failure no further row or directory is written, but the file is still closed.
    written = written && TIFFWriteDirectory(tiff) == 1;
  }
  TIFFClose(tiff);
  return written;
}

bool WriteDeclaredTiff(const std::string& path, unsigned width, unsigned height) {
  std::string bytes("II*\0", 4);
  auto u16 = [&](unsigned v) { bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>(v >> 8 & 0xFF); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  // The strip follows the directory: 8 header bytes, 2 for the count, 9 × 12 for the entries and 4
  // for the next offset put it at 122, and the file has 2022 bytes. `entries` must match the
  // number of entry calls below.
  const unsigned entries = 9, data_at = 8 + 2 + entries * 12 + 4, data_bytes = 1900;
  u32(8);
  u16(entries);
  // Each entry takes 12 bytes and holds one value in place. Type 3 (SHORT) fills two of the four
  // value bytes and is padded; type 4 (LONG) fills them all.
  auto entry = [&](unsigned tag, unsigned type, unsigned value) {
    u16(tag), u16(type), u32(1);
    if (type == 3)
      u16(value), u16(0);
    else
      u32(value);
  };
  // TIFF wants the entries in ascending order of tag.
  entry(256, 4, width);
  entry(257, 4, height);
  entry(258, 3, 1);
  entry(259, 3, 4);  // CCITT Group 4
  entry(262, 3, 0);
  entry(273, 4, data_at);
  entry(277, 3, 1);
  // As many rows per strip as the image has, so the one strip offset and byte count are enough.
  entry(278, 4, height);
  entry(279, 4, data_bytes);
  u32(0);
  bytes += std::string(data_bytes, '\0');
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<cv::Mat> NumberedFrames(int frames, int width, int height, bool colour) {
  std::vector<cv::Mat> made;
  for (int f = 1; f <= frames; ++f) {
    cv::Mat frame(height, width, colour ? CV_8UC3 : CV_8UC1, cv::Scalar::all(255));
    // A grey frame uses only the first value of the colour, 0, and gets black digits; a colour
    // frame gets red ones. That red turns into grey 60, still below the 128 at which
    // WriteMultipageTiff sets ink.
    cv::putText(frame, std::to_string(f), cv::Point(width / 4, height / 2), cv::FONT_HERSHEY_SIMPLEX, 4.0,
                cv::Scalar(0, 0, 200), 8);
    made.push_back(frame);
  }
  return made;
}

namespace {

// Opens an entry for deflate at level 9; the caller writes the data and closes it. The final 1
// asks for zip64 fields, so that an entry may pass 4 GiB, and the 20 beside the Unix mark is zip
// version 2.0.
bool OpenEntry(zipFile zip, const std::string& name, unsigned long external_attributes) {
  zip_fileinfo info{};
  info.external_fa = external_attributes;
  // Made by Unix (3), so that readers take the external attributes as Unix modes.
  return zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0,
                                 -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8 | 20, 0,
                                 1) == ZIP_OK;
}

}  // namespace

bool WriteZipOfZeros(const std::string& path, const std::string& name, std::size_t bytes) {
  zipFile zip = zipOpen64(path.c_str(), 0);
  // Unix readers find the file mode in the upper 16 bits of the attributes, hence the shift.
  if (!zip || !OpenEntry(zip, name, (S_IFREG | 0644u) << 16)) return false;
  const std::vector<char> zeros(1 << 20, 0);
  // One buffer of 1 MiB is written again and again, so memory use does not grow with `bytes`; 0
  // bytes gives an empty entry.
  for (std::size_t left = bytes; left > 0;) {
    const std::size_t now = std::min(left, zeros.size());
    zipWriteInFileInZip(zip, zeros.data(), static_cast<unsigned>(now));
    left -= now;
  }
  zipCloseFileInZip(zip);
  return zipClose(zip, nullptr) == ZIP_OK;
}

bool WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
              const std::string& link_target) {
  zipFile zip = zipOpen64(path.c_str(), 0);
  if (!zip) return false;
  // Names go in as given, so an entry may carry a path with folders in it.
  for (const auto& [name, data] : entries) {
    if (!OpenEntry(zip, name, (S_IFREG | 0644u) << 16)) return false;
    zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zip);
  }
  // In a zip a symbolic link is an entry whose data is the target's path; only S_IFLNK in the mode
  // tells it from a file. It comes after the other entries.
  if (!link_target.empty()) {
    if (!OpenEntry(zip, "link", (S_IFLNK | 0777u) << 16)) return false;
    zipWriteInFileInZip(zip, link_target.data(), static_cast<unsigned>(link_target.size()));
    zipCloseFileInZip(zip);
  }
  return zipClose(zip, nullptr) == ZIP_OK;
}

long long PeakMemoryBytes(int pid) {
  std::ifstream status(pid ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status"));
  // stoll skips the blanks and stops at the unit: "VmHWM:  2048 kB" gives 2048 × 1024 = 2097152.
  // Being a high-water mark, the figure does not drop when memory is freed.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;  // given in kB
  // Reached when the status file cannot be opened, as for a process that has gone, or has no such
  // line.
  return -1;
}

}  // namespace intake_fixtures
