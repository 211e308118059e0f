#pragma once
// The steps the PDF intake routines share: a PDF opened and checked for intake, its chosen
// pages each checked and then added, a page rendered into the batch, a page image or image
// file added as one page and completed (text layer, kept page), and the whole PDF kept per
// document. Inside the core.

#include "PdfChecks.h"
#include "PdfIntake.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>

#include <functional>
#include <string>
#include <vector>

class varn_item;

// One PDF being added to a batch: what it is added with, the PDF opened once by both readers
// (OpenCheckedPdf: the constructor throws IntakeRefused), and the pages and documents it
// filled. A run that does not finish with success takes its pages back: a file is taken
// whole or not at all.
struct PdfIntakeRun {
  PdfIntakeRun(C_Varnex_Batch& batch, std::string path, const PdfIntakeOptions& options);
  ~PdfIntakeRun();
  PdfIntakeRun(const PdfIntakeRun&) = delete;
  PdfIntakeRun& operator=(const PdfIntakeRun&) = delete;

  // Checks every chosen page at the resolution `dpi_of` gives it (CheckPdfPage), then adds
  // each through `add` (1 when added), asking the options' cancel hook before each, and
  // keeps the whole PDF per document when asked: the file is taken. Throws IntakeRefused
  // for a page over a limit or a stop by the cancel hook, std::runtime_error for a page that
  // was not added (with the batch's intake error as the reason).
  void AddChosenPages(const std::function<int(int index)>& dpi_of, const std::function<int(int index)>& add);

  C_Varnex_Batch& batch;
  std::string path;
  const PdfIntakeOptions& options;
  CheckedPdf pdf;
  std::vector<varn_item*> pages;
  std::vector<varn_item*> documents;

 private:
  bool taken_ = false;
};

// The name a PDF's messages give it: the file name of its source name, else of its path.
std::string PdfIntakeName(const std::string& path, const PdfIntakeOptions& options);
// Runs one PDF intake routine: a refusal or failure leaves its reason in the batch's intake
// error (and the log under `where`), and 0.
int GuardedPdfIntake(const char* where, C_Varnex_Batch& batch, const std::function<int()>& body);
// Page `index` (from 0) rendered at `resolution` dpi in the options' colour; 1 when added.
int AddRenderedPdfPage(PdfIntakeRun& run, int index, int resolution);
// The resolution AddRenderedPdfPage renders at: `resolution`, or 300 dpi when it is out of
// 10..1200.
int PdfRenderDpi(int resolution);
// The image saved as PNG at `dpi` and added as page `index`; 1 when added.
int AddPdfPageImage(PdfIntakeRun& run, const poppler::image& image, int dpi, int index, bool image_page);
// An image file added as page `index` of the current document, named after the PDF, then
// completed (FinishPdfPage); `image_page` when it is the page's own stored image. 1 when added.
int AddPdfPageFile(PdfIntakeRun& run, const std::string& file, int index, bool image_page);

// The page just added as page `index`: its words from the text layer, its original page
// kept, as the run's options ask; its document noted in the run's documents.
void FinishPdfPage(PdfIntakeRun& run, int index, bool image_page);
// The whole PDF kept once in each of the run's documents, when the options ask for it.
void KeepPdfDocument(const PdfIntakeRun& run);
