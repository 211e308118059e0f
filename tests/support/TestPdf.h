#pragma once
// Writes a one-page A4 PDF (595 x 842 points) with a text layer, for tests of reading a PDF
// page's text: `text` in Helvetica 14 at (x, y) points from the page's bottom left corner.

#include "RawPdf.h"

#include <string>

inline bool WriteTextPdf(const std::string& path, const std::string& text, int x, int y) {
  const std::string stream = "BT /F1 14 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td (" + text + ") Tj ET";
  RawPdf pdf;
  pdf.Add("<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Add(
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
  pdf.AddStream("", stream);
  pdf.Add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  return pdf.Write(path, 1);
}
