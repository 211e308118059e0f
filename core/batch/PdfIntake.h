#pragma once
// PDF files into a batch: each chosen page rendered (poppler) at the asked colour and
// resolution and added as a page image, and the check whether a PDF is made of page images
// without text.

#include <string>

class C_Varnex_Batch;
class varn_client;

struct PdfIntakeOptions {
  std::string source_name;      // the name the document records ("SrcFile")
  std::string pages = "1-";     // page choice ("1-3,5"; "" or "1-": all)
  std::string color = "Color";  // "Color", "Gray" or "BW"
  int resolution = 300;         // dots per inch, 10..1200
};

// 1 when the PDF's pages carry no text (a scanned document: its pages are images), 0 when a
// page has text, -1 when the file cannot be read as a PDF.
int varn_PdfCheckType(varn_client& client, const std::string& path);
// Renders the chosen pages into the batch's current document (a new one when none is open).
// 1 on success; 0 when the file cannot be read or a page cannot be added. Both names are the
// callers': there is one renderer.
int varn_AddPdfConvertToImageO2Sol(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options);
// Pages scanned turned (a quarter or half turn), found by Tesseract's orientation detection:
// the path of a corrected temporary copy, which the caller imports in place of the file and
// deletes; "" when no page needed turning or the file cannot be read.
std::string varn_CheckPDFOrientation(varn_client& client, const std::string& path);
// The page images as the PDF stores them, at their own resolution: a page made of one image
// gives that image (a JPEG byte for byte); any other page is rendered at the options'
// resolution. 1 on success; 0 when the file cannot be read or a page cannot be added.
int varn_AddPdfExtractImagesDrop(C_Varnex_Batch& batch, const std::string& path, const PdfIntakeOptions& options);
int varn_AddPdfConvertToImageGhostcript(C_Varnex_Batch& batch, const std::string& path,
                                        const PdfIntakeOptions& options);
