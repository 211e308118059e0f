#pragma once
// The steps the PDF intake routines share: a PDF opened with poppler, a page rendered into
// the batch, and a page image or image file added as one page. Inside the core only.

#include "PdfIntake.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>

#include <memory>
#include <string>

// Null for a file that is no readable PDF (or one locked with a password).
std::unique_ptr<poppler::document> OpenPdfDocument(const std::string& path);
// Page `index` (from 0) rendered at `resolution` dpi in the options' colour; 1 when added.
int AddRenderedPdfPage(C_Varnex_Batch& batch, poppler::document& document, int index, int resolution,
                       const PdfIntakeOptions& options, const std::string& path);
// The image saved as PNG at `dpi` and added; 1 when added.
int AddPdfPageImage(C_Varnex_Batch& batch, const poppler::image& image, int dpi, const PdfIntakeOptions& options,
                    const std::string& path);
// An image file added as a page of the current document, named after the PDF; 1 when added.
int AddPdfPageFile(C_Varnex_Batch& batch, const std::string& file, const PdfIntakeOptions& options,
                   const std::string& path);
