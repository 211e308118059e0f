/*
 * Opens the PDF anew on each call, converts the zone to points and gathers the text boxes centred
 * in it, in the order poppler lists them. Line breaks are inferred from the vertical distance
 * between successive boxes kept.
 */
#include "PdfZoneText.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;

std::string Utf8(const poppler::ustring& text) {
  poppler::byte_array bytes = text.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::string PdfZoneText(const std::string& pdf_path, int page_number, double left_mm, double top_mm, double right_mm,
                        double bottom_mm) {
  std::error_code error;
  // The error_code overload makes an unreadable path count as no file instead of throwing.
  if (pdf_path.empty() || !std::filesystem::is_regular_file(pdf_path, error)) return "";
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdf_path));
  if (!document || document->is_locked() || page_number < 1 || page_number > document->pages()) return "";
  std::unique_ptr<poppler::page> page(document->create_page(page_number - 1));
  if (!page) return "";
  const double left = left_mm * kPointsPerMillimetre, top = top_mm * kPointsPerMillimetre;
  const double right = right_mm * kPointsPerMillimetre, bottom = bottom_mm * kPointsPerMillimetre;
  std::string text;
  double line_y = -1, line_height = 0;
  for (const poppler::text_box& box : page->text_list()) {
    const poppler::rectf r = box.bbox();
    const double x = r.x() + r.width() / 2, y = r.y() + r.height() / 2;
    if (x < left || x > right || y < top || y > bottom) continue;
    // Compared with the last box kept: if that was 10 points high, a centre up to 5 points away
    // continues the line with a space, and one 6 points away starts a new line.
    if (!text.empty()) text += line_y >= 0 && std::abs(y - line_y) <= line_height / 2 ? " " : "\n";
    text += Utf8(box.text());
    line_y = y;
    line_height = r.height();
  }
  return text;
}
