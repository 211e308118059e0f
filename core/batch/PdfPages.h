#pragma once
// The steps the PDF intake routines share: a PDF opened with poppler, a page rendered into
// the batch, a page image or image file added as one page and completed (text layer, kept
// page), and the whole PDF kept per document. Inside the core only.

#include "PdfIntake.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>

#include <memory>
#include <string>
#include <vector>

class QPDF;
class varn_item;

// One PDF being added to a batch: what it is added with, the documents its pages filled, and
// the file opened once for the pages' text layer and kept pages.
struct PdfIntakeRun {
  PdfIntakeRun(C_Varnex_Batch& batch, std::string path, const PdfIntakeOptions& options);
  ~PdfIntakeRun();

  // Ends the intake: the whole PDF kept in each document when asked. Returns `result`.
  int Finish(int result);

  C_Varnex_Batch& batch;
  std::string path;
  const PdfIntakeOptions& options;
  std::vector<varn_item*> documents;
  std::unique_ptr<poppler::document> text_source;  // opened at the first text layer
  std::unique_ptr<QPDF> page_source;               // opened at the first kept page
};

// Null for a file that is no readable PDF (or one locked with a password).
std::unique_ptr<poppler::document> OpenPdfDocument(const std::string& path);
// Page `index` (from 0) rendered at `resolution` dpi in the options' colour; 1 when added.
int AddRenderedPdfPage(PdfIntakeRun& run, poppler::document& document, int index, int resolution);
// The image saved as PNG at `dpi` and added as page `index`; 1 when added.
int AddPdfPageImage(PdfIntakeRun& run, const poppler::image& image, int dpi, int index, bool image_page);
// An image file added as page `index` of the current document, named after the PDF, then
// completed (FinishPdfPage); `image_page` when it is the page's own stored image. 1 when added.
int AddPdfPageFile(PdfIntakeRun& run, const std::string& file, int index, bool image_page);

// The page just added as page `index`: its words from the text layer, its original page
// kept, as the run's options ask; its document noted in the run's documents.
void FinishPdfPage(PdfIntakeRun& run, int index, bool image_page);
// The whole PDF kept once in each of the documents, when the options ask for it.
void KeepPdfDocument(const std::string& path, const PdfIntakeOptions& options,
                     const std::vector<varn_item*>& documents);
