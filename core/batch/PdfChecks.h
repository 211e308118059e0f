#pragma once
// A PDF opened for intake by both of its readers (poppler renders and reads text, qpdf gives
// the images) once the checks that come before any page passed, and the checks of a page
// before it is rendered or its image taken: what the page and each of its images would
// allocate, against the pixel limit (IntakeLimits). Inside the core.

#include <poppler/cpp/poppler-document.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <memory>
#include <string>
#include <vector>

struct CheckedPdf {
  std::string name;  // the file as messages name it
  std::unique_ptr<poppler::document> document;
  std::unique_ptr<QPDF> qpdf;
  std::vector<QPDFPageObjectHelper> pages;  // qpdf's
  int page_count = 0;                       // the pages both readers find
};

// Throws IntakeRefused naming the file as `name`: not a PDF by its content, a file neither
// reader can read, one locked with a password, no pages, more pages than the page limit.
CheckedPdf OpenCheckedPdf(const std::string& path, const std::string& name);

// Throws IntakeRefused when page `index` (from 0) rendered at `dpi` would be over the pixel
// limit, or an image it draws is (its declared size, and a JPEG 2000 stream's own size).
void CheckPdfPage(CheckedPdf& pdf, int index, int dpi);
