// varn_AddPdfExtractImagesDrop: the page images of a scanned PDF taken as they are stored.
// poppler-cpp has no call for embedded images, so qpdf reads them: a JPEG stream is kept byte
// for byte, a stream qpdf can decode (Flate, LZW, run length, ASCII) of grey or RGB pixels is
// written as PNG at the image's own resolution (PdfImageDecode), and a page that is not one
// image, or whose image qpdf cannot decode (CCITT, JBIG2, JPX, other colour spaces), is
// rendered by poppler at the image's resolution.

#include "ImportSpec.h"
#include "PdfImageDecode.h"
#include "PdfIntake.h"
#include "PdfPages.h"
#include "files/FileMoves.h"

#include <qpdf/Buffer.hh>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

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

int RotationOf(QPDFPageObjectHelper& page) {
  QPDFObjectHandle rotate = page.getObjectHandle().getKey("/Rotate");
  return rotate.isInteger() ? rotate.getIntValueAsInt() : 0;
}

// The page's resolution as its one image gives it: pixels across the page's width in inches.
int ImageResolution(QPDFPageObjectHelper& page, QPDFObjectHandle image, int fallback) {
  const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
  const double across = (RotationOf(page) % 180 == 0 ? box.urx - box.llx : box.ury - box.lly) / 72.0;
  const int width = PdfIntegerOf(image.getDict(), "/Width");
  return across > 0 && width > 0 ? static_cast<int>(width / across + 0.5) : fallback;
}

// The page's one image (null when it has none or several).
QPDFObjectHandle OnlyImage(QPDFPageObjectHelper& page) {
  std::map<std::string, QPDFObjectHandle> images = page.getImages();
  return images.size() == 1 ? images.begin()->second : QPDFObjectHandle();
}

// The page's own resolution: its one image's, else the options'.
int PageDpi(PdfIntakeRun& run, int index) {
  QPDFPageObjectHelper& page = run.pdf.pages[static_cast<size_t>(index)];
  QPDFObjectHandle image = OnlyImage(page);
  const int resolution = run.options.resolution;
  return image.isInitialized() ? ImageResolution(page, image, resolution) : resolution;
}

int AddPage(PdfIntakeRun& run, int index) {
  QPDFPageObjectHelper& page = run.pdf.pages[static_cast<size_t>(index)];
  QPDFObjectHandle image = OnlyImage(page);
  const int dpi = PageDpi(run, index);
  if (!image.isInitialized() || RotationOf(page) % 360 != 0) return AddRenderedPdfPage(run, index, dpi);
  if (PdfStreamFilter(image.getDict()) == "/DCTDecode") return AddJpeg(run, image, index);
  if (std::optional<poppler::image> decoded = DecodePdfImage(image, run.pdf.name))
    return AddPdfPageImage(run, *decoded, dpi, index, true);
  return AddRenderedPdfPage(run, index, dpi);
}

}  // namespace

int varn_AddPdfExtractImagesDrop(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options) {
  return GuardedPdfIntake("varn_AddPdfExtractImagesDrop", batch, [&] {
    PdfIntakeRun run(batch, path, options);
    run.AddChosenPages([&](int index) { return PdfRenderDpi(PageDpi(run, index)); },
                       [&](int index) { return AddPage(run, index); });
    return 1;
  });
}
