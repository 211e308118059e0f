#include "PdfChecks.h"

#include "PdfImageDecode.h"
#include "files/IntakeLimits.h"
#include "image/PageFileCheck.h"

#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPointsPerInch = 72.0;
// A JPEG 2000 stream gives its size in its first boxes or markers.
constexpr std::size_t kJpxHeaderBytes = 64 * 1024;

uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

// The size a JPEG 2000 stream declares: a raw codestream's SIZ marker (Xsiz − XOsiz, Ysiz −
// YOsiz), or a JP2 file's image header box ("ihdr": height, width). 0 × 0 when not found.
std::pair<long long, long long> JpxSize(const std::string& head) {
  if (head.size() >= 24 && head.compare(0, 4, "\xFF\x4F\xFF\x51") == 0) {
    const long long x = BigEndian32(head, 8), y = BigEndian32(head, 12);
    const long long x0 = BigEndian32(head, 16), y0 = BigEndian32(head, 20);
    return {std::max(0LL, x - x0), std::max(0LL, y - y0)};
  }
  const std::size_t box = head.find("ihdr");
  if (box != std::string::npos && box + 12 <= head.size())
    return {BigEndian32(head, box + 8), BigEndian32(head, box + 4)};
  return {0, 0};
}

// The head of the stream as it is stored (undecoded), at most kJpxHeaderBytes.
std::string RawHead(QPDFObjectHandle stream) {
  BoundedBuffer buffer(kJpxHeaderBytes);
  try {
    stream.pipeStreamData(&buffer, nullptr, 0, qpdf_dl_none, true, false);
  } catch (const std::exception&) {
  }
  return buffer.data();
}

void CheckImage(const std::string& name, const std::string& part, QPDFObjectHandle image) {
  QPDFObjectHandle dict = image.getDict();
  CheckPixelLimit("PDF", name, PdfIntegerOf(dict, "/Width"), PdfIntegerOf(dict, "/Height"), part + "an image of ");
  if (PdfStreamFilter(dict) != "/JPXDecode") return;
  const auto [width, height] = JpxSize(RawHead(image));
  if (width > 0 && height > 0) CheckPixelLimit("PDF", name, width, height, part + "a JPEG 2000 image of ");
}

}  // namespace

CheckedPdf OpenCheckedPdf(const std::string& path, const std::string& name) {
  // poppler would write its complaints about a damaged file to the error output of the
  // server; the refusal's reason says what matters.
  static const bool quiet = [] {
    poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
    return true;
  }();
  (void)quiet;
  if (PageFileKindOf(path) != PageFileKind::Pdf) RefuseIntake("PDF", name, "the file is not a PDF document");
  CheckedPdf pdf;
  pdf.name = name;
  pdf.document.reset(poppler::document::load_from_file(path));
  if (!pdf.document) RefuseIntake("PDF", name, "the PDF file cannot be read");
  if (pdf.document->is_locked()) RefuseIntake("PDF", name, "it is locked with a password");
  const int max_pages = IntakeLimits::Current().max_pages;
  if (pdf.document->pages() > max_pages)
    RefuseIntake("PDF", name,
                 GroupedNumber(pdf.document->pages()) + " pages is over the limit of " + GroupedNumber(max_pages));
  pdf.qpdf = std::make_unique<QPDF>();
  pdf.qpdf->setSuppressWarnings(true);
  try {
    pdf.qpdf->processFile(path.c_str());
    pdf.pages = QPDFPageDocumentHelper(*pdf.qpdf).getAllPages();
  } catch (const std::exception&) {
    RefuseIntake("PDF", name, "the PDF file cannot be read");
  }
  // A damaged file may show its readers different page trees: only the pages both find.
  pdf.page_count = std::min(pdf.document->pages(), static_cast<int>(pdf.pages.size()));
  if (pdf.page_count < 1) RefuseIntake("PDF", name, "it has no pages");
  return pdf;
}

void CheckPdfPage(CheckedPdf& pdf, int index, int dpi) {
  const std::string part = "page " + std::to_string(index + 1) + ": ";
  std::unique_ptr<poppler::page> page(pdf.document->create_page(index));
  if (!page) RefuseIntake("PDF", pdf.name, part + "the page cannot be read");
  // The images first: an image over the limit is the cause when the page's size follows from it.
  pdf.pages[static_cast<std::size_t>(index)].forEachImage(
      true, [&](QPDFObjectHandle& image, QPDFObjectHandle&, const std::string&) { CheckImage(pdf.name, part, image); });
  const poppler::rectf box = page->page_rect();
  const auto pixels = [dpi](double points) { return static_cast<long long>(std::ceil(points / kPointsPerInch * dpi)); };
  CheckPixelLimit("PDF", pdf.name, pixels(box.width()), pixels(box.height()),
                  "page " + std::to_string(index + 1) + " at " + std::to_string(dpi) + " dpi: ");
}
