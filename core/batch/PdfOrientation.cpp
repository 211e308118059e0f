// varn_CheckPDFOrientation: pages scanned turned by a quarter or half turn, found by
// Tesseract's orientation detection on a small grey rendering of each page, and a corrected
// copy of the file (the pages' rotation set by qpdf; nothing else of the file changes).

#include "PdfChecks.h"
#include "PdfIntake.h"
#include "files/FileMoves.h"
#include "log/CoreLog.h"

#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <tesseract/baseapi.h>

#include <common/PathUtils.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <vector>

namespace {

constexpr int kDetectionDpi = 150;
// Below this Tesseract's own confidence the page is left as it is: a page of few words.
constexpr float kMinimumConfidence = 2.0f;

// The clockwise turn (0, 90, 180, 270) that shows the page upright; 0 when unsure.
int UprightTurn(tesseract::TessBaseAPI& api, poppler::page& page) {
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_gray8);
  poppler::image image = renderer.render_page(&page, kDetectionDpi, kDetectionDpi);
  if (!image.is_valid()) return 0;
  api.SetImage(reinterpret_cast<const unsigned char*>(image.const_data()), image.width(), image.height(), 1,
               image.bytes_per_row());
  api.SetSourceResolution(kDetectionDpi);
  int degrees = 0;
  float confidence = 0, script_confidence = 0;
  const char* script = nullptr;
  if (!api.DetectOrientationScript(&degrees, &confidence, &script, &script_confidence)) return 0;
  if (confidence < kMinimumConfidence) return 0;
  // Tesseract gives the turn the content shows; the page is turned back by as much.
  return (360 - ((degrees % 360) + 360) % 360) % 360;
}

std::string CorrectedCopy(const std::string& path) {
  CheckedPdf pdf = OpenCheckedPdf(path, GetFileNamePart(path));
  tesseract::TessBaseAPI api;
  if (api.Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) != 0) {
    LogCoreError("varn_CheckPDFOrientation", "Tesseract's orientation data (osd) is not installed");
    return "";
  }
  api.SetVariable("debug_file", "/dev/null");
  api.SetPageSegMode(tesseract::PSM_OSD_ONLY);
  std::vector<int> turns;
  bool any = false;
  for (int index = 0; index < pdf.page_count; ++index) {
    CheckPdfPage(pdf, index, kDetectionDpi);
    std::unique_ptr<poppler::page> page(pdf.document->create_page(index));
    turns.push_back(page ? UprightTurn(api, *page) : 0);
    any = any || turns.back() != 0;
  }
  api.End();
  if (!any) return "";
  for (size_t i = 0; i < turns.size(); ++i)
    if (turns[i]) pdf.pages[i].rotatePage(turns[i], true);
  const std::string copy = MakeTempFileName(std::filesystem::temp_directory_path().string(), "varn_pdf_", ".pdf");
  if (copy.empty()) return "";
  QPDFWriter writer(*pdf.qpdf, copy.c_str());
  writer.write();
  return copy;
}

}  // namespace

std::string varn_CheckPDFOrientation(varn_client& /*client*/, const std::string& path) {
  std::string copy;
  CoreGuard("varn_CheckPDFOrientation", [&] {
    copy = CorrectedCopy(path);
    return 1;
  });
  return copy;
}
