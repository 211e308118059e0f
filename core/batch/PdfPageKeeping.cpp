// What a PDF page leaves beside its page image when the options ask for it: the words of the
// PDF's own text layer as the page's hOCR words file (what OCR would have written, with each
// word's box scaled from points to the image's pixels), the page kept as a one-page PDF, and
// the whole PDF kept once per document.

#include "C_Varnex_Batch.h"
#include "PdfPages.h"
#include "files/AtomicFile.h"
#include "log/CoreLog.h"
#include "varn_item.h"

#include <common/GuidString.h>
#include <common/HtmlEscape.h>

#include <poppler/cpp/poppler-page.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

std::string Utf8(const poppler::ustring& text) {
  poppler::byte_array bytes = text.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

// The page's size in points as it is shown (its own rotation applied), as text boxes are given.
poppler::rectf ShownRect(poppler::page& page) {
  poppler::rectf rect = page.page_rect(poppler::crop_box);
  const bool turned = page.orientation() == poppler::page::landscape || page.orientation() == poppler::page::seascape;
  return turned ? poppler::rectf(0, 0, rect.height(), rect.width()) : rect;
}

struct Scale {
  double x = 1, y = 1;
};

std::string WordSpan(const poppler::text_box& box, const Scale& scale, int page_number, int word) {
  const poppler::rectf r = box.bbox();
  const int left = static_cast<int>(std::floor(r.x() * scale.x)), top = static_cast<int>(std::floor(r.y() * scale.y));
  const int right = static_cast<int>(std::ceil((r.x() + r.width()) * scale.x));
  const int bottom = static_cast<int>(std::ceil((r.y() + r.height()) * scale.y));
  return "<span class=\"ocrx_word\" id=\"word_" + std::to_string(page_number) + "_" + std::to_string(word) +
         "\" title=\"bbox " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " +
         std::to_string(bottom) + "; x_wconf 100\">" + HtmlEscaped(Utf8(box.text())) + "</span>";
}

// The words as hOCR, one "ocr_line" per line (words whose centres lie within half a word's
// height of the line's first word); "" for a page without text.
std::string PageHocr(poppler::page& page, int page_number, int width, int height) {
  const std::vector<poppler::text_box> boxes = page.text_list();
  const poppler::rectf shown = ShownRect(page);
  if (boxes.empty() || shown.width() <= 0 || shown.height() <= 0) return "";
  const Scale scale{width / shown.width(), height / shown.height()};
  std::string body;
  double line_y = -1, line_height = 0;
  int word = 0, line = 0;
  for (const poppler::text_box& box : boxes) {
    if (Utf8(box.text()).find_first_not_of(" \t\r\n") == std::string::npos) continue;
    const poppler::rectf r = box.bbox();
    const double y = r.y() + r.height() / 2;
    if (line_y < 0 || std::abs(y - line_y) > line_height / 2) {
      if (line_y >= 0) body += "</span>\n";
      body +=
          "<span class=\"ocr_line\" id=\"line_" + std::to_string(page_number) + "_" + std::to_string(++line) + "\">";
      line_y = y;
      line_height = r.height();
    } else {
      body += " ";
    }
    body += WordSpan(box, scale, page_number, ++word);
  }
  if (word == 0) return "";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>"
         "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\"/>"
         "<meta name=\"ocr-system\" content=\"varn_ascii2hocr\"/></head>\n<body>\n<div class=\"ocr_page\" id=\"page_" +
         std::to_string(page_number) + "\" title=\"bbox 0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "\">\n" + body + "</span>\n</div>\n</body>\n</html>\n";
}

void WriteTextLayer(PdfIntakeRun& run, varn_item& page, int index) {
  std::unique_ptr<poppler::page> pdf_page(run.pdf.document->create_page(index));
  const int width = std::atoi(page.get_FieldValue("ImageWidth").c_str());
  const int height = std::atoi(page.get_FieldValue("ImageHeight").c_str());
  if (!pdf_page || width < 1 || height < 1) return;
  const std::string hocr = PageHocr(*pdf_page, index + 1, width, height);
  if (hocr.empty()) return;
  WriteFileAtomically(page.get_WordsFile(), hocr);
  page.set_FieldValue("OCR", "varn_ascii2hocr", 0);
}

// Page `index` of the run's PDF alone as a PDF at `target` (qpdf; the page keeps its resources).
void WritePdfPage(PdfIntakeRun& run, int index, const std::string& target) {
  std::vector<QPDFPageObjectHelper>& pages = run.pdf.pages;
  if (index < 0 || index >= static_cast<int>(pages.size()))
    throw std::runtime_error("no page " + std::to_string(index + 1));
  QPDF single;
  single.emptyPDF();
  single.setSuppressWarnings(true);
  QPDFPageDocumentHelper(single).addPage(pages[static_cast<size_t>(index)], false);
  const std::string temporary = target + ".part";
  QPDFWriter writer(single, temporary.c_str());
  writer.write();
  std::filesystem::rename(temporary, target);
}

}  // namespace

void FinishPdfPage(PdfIntakeRun& run, int index, bool image_page) {
  varn_item* page = run.batch.LastAddedPage();
  if (!page) return;
  run.pages.push_back(page);
  if (varn_item* document = run.batch.GetFS().find_item_parent(page, 0))
    if (std::find(run.documents.begin(), run.documents.end(), document) == run.documents.end())
      run.documents.push_back(document);
  const PdfIntakeOptions& options = run.options;
  CoreGuard("PDF text layer", [&] {
    if (options.extract_text && !(image_page && options.omit_text_in_images)) WriteTextLayer(run, *page, index);
    return 1;
  });
  if (!options.keep_page) return;
  CoreGuard("PDF original page", [&] {
    const std::string kept = page->get_ImageFile() + ".pdf";
    WritePdfPage(run, index, kept);
    page->set_FieldValue("pdf_source_file", kept, 0);
    page->set_FieldValue("pdf_source_page", "1", 0);
    return 1;
  });
}

void KeepPdfDocument(const PdfIntakeRun& run) {
  if (!run.options.keep_document) return;
  for (varn_item* document : run.documents) {
    CoreGuard("PDF original document", [&] {
      const std::string kept = document->get_Directory() + "/" + NewGuidString() + ".pdf";
      CopyFileAtomically(run.path, kept);
      document->set_FieldValue("pdf_source_document", kept, 0);
      return 1;
    });
  }
}
