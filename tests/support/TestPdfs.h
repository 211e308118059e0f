#pragma once
// PDF files for tests, drawn with cairo: a text PDF (real text on each page) and a page-image
// PDF (each page one page-sized image, no text). Users link cairo.

#include <cairo-pdf.h>
#include <cairo.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

// Ends a PDF drawn with `cr` on `surface`: true when cairo wrote it.
inline bool FinishTestPdf(cairo_surface_t* surface, cairo_t* cr) {
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

// An image of width × height pixels, drawn by `draw`, painted at the page's top left corner
// one pixel a point.
inline void PaintTestImage(cairo_t* cr, int width, int height, const std::function<void(cairo_t*)>& draw) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* paint = cairo_create(image);
  draw(paint);
  cairo_destroy(paint);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_surface_destroy(image);
}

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
      PaintTestImage(cr, 298, 420, [page](cairo_t* paint) {
        cairo_set_source_rgb(paint, 1, 1, 1);
        cairo_paint(paint);
        cairo_set_source_rgb(paint, 0, 0, 0);
        cairo_rectangle(paint, 40, 40 + 20 * page, 200, 30);
        cairo_fill(paint);
      });
    }
    cairo_show_page(cr);
  }
  return FinishTestPdf(surface, cr);
}

// One A6 page with an image over its top left quarter only (a logo, not a scanned page), and
// no text.
inline bool WriteSmallImagePdf(const std::string& path) {
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 298, 420);
  cairo_t* cr = cairo_create(surface);
  PaintTestImage(cr, 149, 210, [](cairo_t* paint) {
    cairo_set_source_rgb(paint, 0.2, 0.2, 0.2);
    cairo_paint(paint);
  });
  cairo_show_page(cr);
  return FinishTestPdf(surface, cr);
}

// One page of `points_wide` × `points_high` points showing the JPEG file `jpeg` (width ×
// height pixels) across the whole page; cairo stores the JPEG stream as it is.
inline bool WriteJpegPdf(const std::string& path, const std::string& jpeg, int width, int height, double points_wide,
                         double points_high) {
  std::ifstream in(jpeg, std::ios::binary);
  auto* data = new std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), points_wide, points_high);
  cairo_t* cr = cairo_create(surface);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_set_mime_data(
      image, CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(data->data()), data->size(),
      [](void* owned) { delete static_cast<std::string*>(owned); }, data);
  cairo_scale(cr, points_wide / width, points_high / height);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_show_page(cr);
  cairo_surface_destroy(image);
  return FinishTestPdf(surface, cr);
}

// One A4 page of running text, drawn turned by `quarter_turns` quarter turns clockwise (as a
// sheet fed sideways comes out of a scanner).
inline bool WriteTurnedTextPdf(const std::string& path, int quarter_turns) {
  const double width = 595, height = 842;
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_translate(cr, width / 2, height / 2);
  cairo_rotate(cr, quarter_turns * 3.14159265358979 / 2);
  const bool lying = quarter_turns % 2 != 0;
  const double text_width = lying ? height : width, text_height = lying ? width : height;
  cairo_translate(cr, -text_width / 2, -text_height / 2);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  for (double y = 60; y < text_height - 40; y += 22) {
    cairo_move_to(cr, 40, y);
    cairo_show_text(cr, "The invoice for the delivery of paper and toner is due at the end of this month.");
  }
  cairo_show_page(cr);
  return FinishTestPdf(surface, cr);
}
