#pragma once
// PDF files for tests, drawn with cairo: a text PDF (real text on each page) and a page-image
// PDF (each page one page-sized image, no text). Users link cairo.

#include <cairo-pdf.h>
#include <cairo.h>

#include <string>

// `pages` A6 pages; with `text` each carries "Page <n>" as text, else one page-sized image.
inline bool WriteTestPdf(const std::string& path, int pages, bool text) {
  const double width = 298, height = 420;  // A6 in points
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
  cairo_t* cr = cairo_create(surface);
  for (int page = 1; page <= pages; ++page) {
    if (text) {
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
      cairo_set_font_size(cr, 28);
      cairo_move_to(cr, 40, 120);
      cairo_show_text(cr, ("Page " + std::to_string(page)).c_str());
    } else {
      cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 298, 420);
      cairo_t* paint = cairo_create(image);
      cairo_set_source_rgb(paint, 1, 1, 1);
      cairo_paint(paint);
      cairo_set_source_rgb(paint, 0, 0, 0);
      cairo_rectangle(paint, 40, 40 + 20 * page, 200, 30);
      cairo_fill(paint);
      cairo_destroy(paint);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
      cairo_surface_destroy(image);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}
