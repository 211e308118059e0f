// varn_AddPdfExtractImagesDrop: the page images of a scanned PDF taken as they are stored.
// poppler-cpp has no call for embedded images, so qpdf reads them: a JPEG stream is kept byte
// for byte, a stream qpdf can decode (Flate, LZW, run length, ASCII) of grey or RGB pixels is
// written as PNG at the image's own resolution, and a page that is not one image, or whose
// image qpdf cannot decode (CCITT, JBIG2, JPX, other colour spaces), is rendered by poppler at
// the image's resolution.

#include "ImportSpec.h"
#include "PdfIntake.h"
#include "PdfPages.h"
#include "files/FileMoves.h"
#include "log/CoreLog.h"

// qpdf's own pointer type is not used: std::shared_ptr only.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// The single filter of a stream ("" for none; "*" for a chain, which is decoded generally).
std::string FilterOf(QPDFObjectHandle dict) {
  QPDFObjectHandle filter = dict.getKey("/Filter");
  if (filter.isName()) return filter.getName();
  if (filter.isArray() && filter.getArrayNItems() == 1 && filter.getArrayItem(0).isName())
    return filter.getArrayItem(0).getName();
  return filter.isNull() ? "" : "*";
}

int IntegerOf(QPDFObjectHandle dict, const char* key) {
  QPDFObjectHandle value = dict.getKey(key);
  return value.isInteger() ? static_cast<int>(value.getIntValue()) : 0;
}

// The decoded pixels as a poppler image (grey 8 bit, 1 bit or RGB 8 bit), or nullopt.
std::optional<poppler::image> DecodedImage(QPDFObjectHandle image) {
  QPDFObjectHandle dict = image.getDict();
  const int width = IntegerOf(dict, "/Width"), height = IntegerOf(dict, "/Height");
  const int bits = dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue()
                       ? 1
                       : IntegerOf(dict, "/BitsPerComponent");
  QPDFObjectHandle space = dict.getKey("/ColorSpace");
  const std::string name = space.isName() ? space.getName() : "";
  const int channels = name == "/DeviceRGB" ? 3 : name == "/DeviceGray" || bits == 1 ? 1 : 0;
  if (width < 1 || height < 1 || channels == 0 || (bits != 8 && !(bits == 1 && channels == 1)) ||
      !dict.getKey("/Decode").isNull())
    return std::nullopt;
  std::shared_ptr<Buffer> data;
  try {
    data = image.getStreamData(qpdf_dl_generalized);
  } catch (const std::exception&) {
    return std::nullopt;  // a filter qpdf does not decode
  }
  const size_t row = bits == 1 ? (width + 7) / 8 : static_cast<size_t>(width) * channels;
  if (!data || data->getSize() < row * height) return std::nullopt;
  poppler::image out(width, height, channels == 3 ? poppler::image::format_rgb24 : poppler::image::format_gray8);
  const unsigned char* in = data->getBuffer();
  for (int y = 0; y < height; ++y) {
    auto* target = reinterpret_cast<unsigned char*>(out.data()) + static_cast<size_t>(y) * out.bytes_per_row();
    const unsigned char* source = in + row * y;
    for (int x = 0; x < width; ++x) {
      if (bits == 1) {
        // A 1-bit grey image is white where its bit is set; an image mask paints (black) its 0 bits.
        target[x] = source[x / 8] & (0x80 >> (x % 8)) ? 255 : 0;
      } else if (channels == 3) {
        // poppler's rgb24 rows are 32-bit words, blue first in memory on little-endian machines.
        target[4 * x] = source[3 * x + 2];
        target[4 * x + 1] = source[3 * x + 1];
        target[4 * x + 2] = source[3 * x];
        target[4 * x + 3] = 0xFF;
      } else {
        target[x] = source[x];
      }
    }
  }
  return out;
}

int AddJpeg(PdfIntakeRun& run, QPDFObjectHandle image, int index) {
  std::shared_ptr<Buffer> data = image.getRawStreamData();
  const std::string file = MakeTempFileName(std::filesystem::temp_directory_path().string(), "varn_pdf_", ".jpg");
  if (file.empty()) return 0;
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data->getBuffer()), static_cast<std::streamsize>(data->getSize()));
  }
  const int added = AddPdfPageFile(run, file, index, true);
  std::filesystem::remove(file);
  return added;
}

// The page's resolution as its one image gives it: pixels across the page's width in inches.
int ImageResolution(QPDFPageObjectHelper& page, QPDFObjectHandle image, int fallback) {
  const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
  const double inches = (box.urx - box.llx) / 72.0;
  const int width = IntegerOf(image.getDict(), "/Width");
  const int rotate = page.getObjectHandle().getKey("/Rotate").isInteger()
                         ? static_cast<int>(page.getObjectHandle().getKey("/Rotate").getIntValue())
                         : 0;
  const double across = rotate % 180 == 0 ? inches : (box.ury - box.lly) / 72.0;
  return across > 0 && width > 0 ? static_cast<int>(width / across + 0.5) : fallback;
}

int AddPage(PdfIntakeRun& run, QPDFPageObjectHelper& page, poppler::document& document, int index) {
  const int resolution = run.options.resolution;
  std::map<std::string, QPDFObjectHandle> images = page.getImages();
  if (images.size() != 1) return AddRenderedPdfPage(run, document, index, resolution);
  QPDFObjectHandle image = images.begin()->second;
  const int dpi = ImageResolution(page, image, resolution);
  const bool turned = page.getObjectHandle().getKey("/Rotate").isInteger() &&
                      page.getObjectHandle().getKey("/Rotate").getIntValue() % 360 != 0;
  if (!turned && FilterOf(image.getDict()) == "/DCTDecode") return AddJpeg(run, image, index);
  if (!turned)
    if (std::optional<poppler::image> decoded = DecodedImage(image))
      return AddPdfPageImage(run, *decoded, dpi, index, true);
  return AddRenderedPdfPage(run, document, index, dpi);
}

int ExtractImages(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options) {
  auto document = OpenPdfDocument(path);
  if (!document) return 0;
  QPDF pdf;
  pdf.processFile(path.c_str());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  PdfIntakeRun run(batch, path, options);
  const int count = static_cast<int>(pages.size());
  for (int index = 0; index < count; ++index) {
    if (!PageChoiceHolds(options.pages, index + 1, count)) continue;
    if (!AddPage(run, pages[index], *document, index)) return run.Finish(0);
  }
  return run.Finish(1);
}

}  // namespace

int varn_AddPdfExtractImagesDrop(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options) {
  return CoreGuard("varn_AddPdfExtractImagesDrop", [&] { return ExtractImages(batch, path, options); });
}
