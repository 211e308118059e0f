#pragma once
// The text a PDF page holds inside a zone, from its own text layer (poppler): what the
// engine "varn_ascii2hocr" reads for a page imported from a PDF.

#include <string>

// The words of page `page_number` (1-based) of the PDF whose centres lie inside the zone
// (millimetres from the page's top left corner), in the page's reading order: words of one
// line joined by a space, lines by "\n". Empty when the file, the page or the text is missing.
std::string PdfZoneText(const std::string& pdf_path, int page_number, double left_mm, double top_mm, double right_mm,
                        double bottom_mm);
