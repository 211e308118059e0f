/*
 * Draws each document upright on a canvas in millimetres while recording the box of every word,
 * then turns the image and the boxes by the same matrix, so the truth still matches the pixels. A
 * Generator first draws the shift, the skew and the main values at random, then places them by the
 * fixed measures of the layout's geometry. Its random engine is shared state: each draw advances
 * it, so adding, removing or reordering draws changes what is generated afterwards. MakeBatch
 * strings such documents together, and WritePage and WritePageWords store a page and its words.
 */
#pragma once
// Generated business documents for tests and benchmarks: pages drawn with OpenCV from three
// invoice layouts (invoice number, date, total and a table of line items) and two letter
// layouts, with varied values, shifts of a few millimetres, noise and a slight skew, at a
// chosen resolution. Each document comes with its truth: its layout, its values, its table
// rows and the words of each page with their boxes in image pixels (after the shift and the
// skew), so that a test can write a page's words file without running OCR.
// Deterministic for a given seed. Users link OpenCV (core, imgproc) and, for WritePage,
// libpng (TestPageImages.h).
//
//   synthetic::Generator generator({.dpi = 150, .seed = 7});
//   synthetic::Document invoice = generator.Make(synthetic::Layout::kInvoiceA);
//   synthetic::Batch batch = generator.MakeBatch(12);   // mixed layouts, truth per document

#include "TestPageImages.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace synthetic {

// The order matters: the invoices come first for IsInvoice, and the values serve as indexes into
// the names, the senders and the geometries. A new layout needs an entry at the same place in each
// of them, and one in kLayouts.
enum class Layout { kInvoiceA, kInvoiceB, kInvoiceC, kLetterA, kLetterB };
constexpr std::array<Layout, 5> kLayouts = {Layout::kInvoiceA, Layout::kInvoiceB, Layout::kInvoiceC, Layout::kLetterA,
                                            Layout::kLetterB};

inline bool IsInvoice(Layout layout) { return layout <= Layout::kInvoiceC; }

// A short name for type names and messages: "Invoice A" … "Letter B".
inline std::string LayoutName(Layout layout) {
  static const char* names[] = {"Invoice A", "Invoice B", "Invoice C", "Letter A", "Letter B"};
  return names[static_cast<int>(layout)];
}

// The words every document of the layout prints in its header (its sender), useful as a
// trigger text.
inline std::string LayoutSender(Layout layout) {
  static const char* senders[] = {"ACME SUPPLIES LTD", "NORTHWIND TRADING", "BLUE RIVER SERVICES",
                                  "HARBOUR LEGAL PARTNERS", "CITY COUNCIL OFFICE"};
  return senders[static_cast<int>(layout)];
}

struct Word {
  std::string text;
  cv::Rect box;  // image pixels
};

struct Page {
  cv::Mat image;  // 8-bit grey
  double dpi = 150;
  std::vector<Word> words;
  bool starts_document = false;
};

// Where a layout prints things, in millimetres from the page's top left corner before the
// shift and the skew: the values' areas (a little larger than the printed text) and the
// table's columns. Tests build their zones, patterns and capture tables from these.
struct AreaMm {
  double left = 0, top = 0, right = 0, bottom = 0;
};
struct ColumnMm {
  std::string title;
  double left = 0, right = 0;
};
struct LayoutGeometry {
  AreaMm invoice_number, date, total;  // empty for letters
  std::string invoice_number_label, date_label, total_label;
  AreaMm table;  // header line to last row
  // Row r, counted from 0, starts at table_first_row_top + r * row_height: in the first layout row
  // 2 starts at 95 + 2 * 10 = 115 mm.
  double table_first_row_top = 0, row_height = 0;
  std::vector<ColumnMm> columns;
};

// All pages of a document share one shift and one skew. The values hold the text exactly as
// printed, so a test can compare them without formatting numbers or dates.
struct Document {
  Layout layout = Layout::kInvoiceA;
  std::vector<Page> pages;
  double shift_x_mm = 0, shift_y_mm = 0, skew_degrees = 0;
  // Invoices only: as printed.
  std::string invoice_number, date, total;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  // Letters: the subject line.
  std::string subject;
};

struct Batch {
  std::vector<Document> documents;
  // The index of each document's first page among all pages of the batch in order.
  std::vector<size_t> boundaries;
  // All pages in order (pointers into `documents`).
  std::vector<const Page*> Pages() const {
    // The pointers stay good only while the documents and their page lists are neither changed nor
    // destroyed. After the batch is copied, they still point into the original.
    std::vector<const Page*> pages;
    for (const Document& document : documents)
      for (const Page& page : document.pages) pages.push_back(&page);
    return pages;
  }
};

// The minimum skew must not exceed the maximum and max_shift_mm must not be negative, since they
// go straight to a uniform distribution as its bounds.
struct Options {
  double dpi = 150;
  unsigned seed = 1;
  double max_shift_mm = 3;      // each document moved by up to this in x and y
  double min_skew_degrees = 1;  // |skew| drawn between these, either sign
  double max_skew_degrees = 2;
  double noise = 6;              // grey-level standard deviation of the added noise
  double specks_per_page = 300;  // dark dots of dust
  bool skew = true;
  int letter_max_pages = 2;  // letters have 1..this many pages
};

namespace detail {

constexpr int kFont = cv::FONT_HERSHEY_SIMPLEX;
constexpr double kPageWidthMm = 210, kPageHeightMm = 297;

inline const LayoutGeometry& Geometry(Layout layout) {
  static const std::vector<LayoutGeometry> geometries = [] {
    std::vector<LayoutGeometry> all(5);
    const std::vector<ColumnMm> standard = {
        {"Item", 0, 0}, {"Description", 0, 0}, {"Qty", 0, 0}, {"Price", 0, 0}, {"Amount", 0, 0}};
    // Neighbouring columns share an edge, so five columns take six edges: {15, 35, 110, ...} gives
    // Item 15 to 35 and Description 35 to 110. Fewer edges would read past the end of the list.
    auto columns = [&](std::initializer_list<double> edges) {
      std::vector<ColumnMm> result = standard;
      std::vector<double> x(edges);
      for (size_t i = 0; i < result.size(); ++i) result[i].left = x[i], result[i].right = x[i + 1];
      return result;
    };
    LayoutGeometry& a = all[0];  // ruled table in the middle, fields top right
    a.invoice_number_label = "Invoice No:", a.date_label = "Date:", a.total_label = "Total:";
    a.invoice_number = {150, 40, 200, 48}, a.date = {150, 50, 200, 58}, a.total = {160, 220, 200, 229};
    // MakeRows makes at most eight rows, so they end at 95 + 8 * 10 = 175 mm, above the area's
    // bottom at 205 and the total at 220. The other two tables end at 192 and 198 mm at the
    // latest. Check these sums before raising the row count or a row height.
    a.table = {15, 85, 195, 205}, a.table_first_row_top = 95, a.row_height = 10;
    a.columns = columns({15, 35, 110, 130, 160, 195});
    LayoutGeometry& b = all[1];  // dark band on top, fields on the left, unruled table lower
    b.invoice_number_label = "Number", b.date_label = "Invoice date", b.total_label = "Amount due";
    b.invoice_number = {55, 60, 110, 68}, b.date = {55, 70, 110, 78}, b.total = {150, 250, 200, 259};
    b.table = {15, 110, 195, 240}, b.table_first_row_top = 120, b.row_height = 9;
    b.columns = columns({15, 32, 105, 125, 155, 195});
    LayoutGeometry& c = all[2];  // sender on the right, boxed grid, total under it on the left
    c.invoice_number_label = "Ref.", c.date_label = "Issued", c.total_label = "TOTAL EUR";
    c.invoice_number = {40, 75, 95, 83}, c.date = {130, 75, 185, 83}, c.total = {62, 215, 105, 224};
    c.table = {20, 100, 190, 200}, c.table_first_row_top = 110, c.row_height = 11;
    c.columns = columns({20, 40, 105, 125, 155, 190});
    return all;
  }();
  return geometries[static_cast<int>(layout)];
}

inline const std::vector<std::string>& Vocabulary() {
  static const std::vector<std::string> words = {
      "please",   "find",      "attached", "request",  "meeting", "office",    "payment",  "account", "service",
      "contract", "review",    "weekly",   "report",   "notice",  "council",   "planning", "permit",  "matter",
      "regards",  "agreement", "schedule", "delivery", "order",   "reference", "client",   "letter",  "update"};
  return words;
}

inline const std::vector<std::string>& Products() {
  static const std::vector<std::string> products = {"Paper",    "Toner",     "Stapler", "Folders", "Labels",
                                                    "Pens",     "Envelopes", "Binders", "Cables",  "Monitor",
                                                    "Keyboard", "Scanner",   "Desk",    "Chair",   "Lamp"};
  return products;
}

inline std::string Money(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// Draws text on an upright page in millimetres and records its words.
class Canvas {
 public:
  Canvas(double dpi, double shift_x_mm, double shift_y_mm)
      : dpi_(dpi),
        dx_(shift_x_mm),
        dy_(shift_y_mm),
        image_(Px(detail::kPageHeightMm), Px(detail::kPageWidthMm), CV_8UC1, cv::Scalar(255)) {}

  // Rounds to the nearest pixel: at 150 dpi, 3.2 mm are 18.9 and become 19 pixels, and the page is
  // 1240 by 1754. Lengths use this directly; positions go through At, which adds the shift.
  int Px(double mm) const { return static_cast<int>(std::lround(mm * dpi_ / 25.4)); }
  cv::Point At(double x_mm, double y_mm) const { return {Px(x_mm + dx_), Px(y_mm + dy_)}; }

  // Text with its baseline at y; `height_mm` is the capital height.
  void Text(const std::string& text, double x_mm, double y_mm, double height_mm = 3.2, bool bold = false, int ink = 0) {
    // Dividing by 22 turns the capital height in pixels into a font scale: 19 pixels give about
    // 0.86. The stroke grows with it, here 0.86 * 1.9 = 1.6, rounded to 2, and is at least 1 so
    // that small text still has a valid thickness.
    const double scale = Px(height_mm) / 22.0;
    const int thickness = std::max(1, static_cast<int>(std::lround(scale * (bold ? 2.8 : 1.9))));
    cv::Point origin = At(x_mm, y_mm);
    int baseline = 0;
    const int space = cv::getTextSize(" ", kFont, scale, thickness, &baseline).width;
    size_t start = 0;
    // Draws word by word so that each has a box of its own; the position then moves on by the
    // word's width and one space. An empty word, from two spaces in a row, draws nothing and adds
    // no gap.
    while (start < text.size()) {
      size_t end = text.find(' ', start);
      if (end == std::string::npos) end = text.size();
      const std::string word = text.substr(start, end - start);
      if (!word.empty()) {
        const cv::Size size = cv::getTextSize(word, kFont, scale, thickness, &baseline);
        cv::putText(image_, word, origin, kFont, scale, cv::Scalar(ink), thickness, cv::LINE_AA);
        // putText takes the left end of the baseline as its origin, so the box starts above it by
        // the text height and half the stroke, and reaches below it by half the font's baseline
        // depth and the rest of the stroke.
        words_.push_back({word, cv::Rect(origin.x, origin.y - size.height - thickness / 2, size.width,
                                         size.height + baseline / 2 + thickness)});
        origin.x += size.width + space;
      }
      start = end + 1;
    }
  }
  // Text ending at x (right aligned).
  void TextRight(const std::string& text, double right_mm, double y_mm, double height_mm = 3.2) {
    // Scale and thickness must be worked out as Text does for text that is not bold, or the
    // measured width would not match what is drawn and the right edge would move. The width goes
    // back to millimetres because Text takes its position in them.
    const double scale = Px(height_mm) / 22.0;
    const int thickness = std::max(1, static_cast<int>(std::lround(scale * 1.9)));
    int baseline = 0;
    const double width_mm = cv::getTextSize(text, kFont, scale, thickness, &baseline).width * 25.4 / dpi_;
    Text(text, right_mm - width_mm, y_mm, height_mm);
  }
  void Line(double x1, double y1, double x2, double y2, double width_mm = 0.35) {
    cv::line(image_, At(x1, y1), At(x2, y2), cv::Scalar(0), std::max(1, Px(width_mm)), cv::LINE_AA);
  }
  // A grey of 0 or more fills the area; the default of -1 draws only a black outline.
  void Box(double left, double top, double right, double bottom, int grey = -1, double width_mm = 0.35) {
    if (grey >= 0)
      cv::rectangle(image_, At(left, top), At(right, bottom), cv::Scalar(grey), cv::FILLED);
    else
      cv::rectangle(image_, At(left, top), At(right, bottom), cv::Scalar(0), std::max(1, Px(width_mm)));
  }

  cv::Mat& image() { return image_; }
  std::vector<Word>& words() { return words_; }

 private:
  double dpi_, dx_, dy_;
  cv::Mat image_;
  std::vector<Word> words_;
};

}  // namespace detail

inline const LayoutGeometry& Geometry(Layout layout) { return detail::Geometry(layout); }

class Generator {
 public:
  explicit Generator(Options options = {}) : options_(options), random_(options.seed) {}

  const Options& options() const { return options_; }

  // The random draws come in a fixed order: shift in x, shift in y, skew, its sign, then the
  // content. Turning the skew off leaves out two draws, so the same seed then gives other values
  // too, not the same document upright.
  Document Make(Layout layout) {
    Document document;
    document.layout = layout;
    document.shift_x_mm = Uniform(-options_.max_shift_mm, options_.max_shift_mm);
    document.shift_y_mm = Uniform(-options_.max_shift_mm, options_.max_shift_mm);
    document.skew_degrees = options_.skew ? Uniform(options_.min_skew_degrees, options_.max_skew_degrees) : 0;
    // The size of the skew is drawn first and its sign separately, so with the defaults the angle
    // lies between 1 and 2 or between -2 and -1 degrees, and not near 0.
    if (options_.skew && Uniform(0, 1) < 0.5) document.skew_degrees = -document.skew_degrees;
    if (IsInvoice(layout))
      MakeInvoice(document);
    else
      MakeLetter(document);
    document.pages.front().starts_document = true;
    return document;
  }

  // `count` documents of layouts drawn at random (each layout at least once when count ≥ 5).
  Batch MakeBatch(int count) {
    Batch batch;
    // In a batch of five or more, the first five documents take the layouts in turn, which
    // guarantees one of each; the rest are drawn freely. A smaller batch may repeat a layout.
    for (int i = 0; i < count; ++i) {
      const Layout layout =
          i < 5 && count >= 5 ? kLayouts[static_cast<size_t>(i)] : kLayouts[static_cast<size_t>(UniformInt(0, 4))];
      batch.documents.push_back(Make(layout));
    }
    // Must come before the boundaries are counted, since they depend on the final order. Documents
    // of 1, 2 and 1 pages give the boundaries 0, 1 and 3.
    std::shuffle(batch.documents.begin(), batch.documents.end(), random_);
    size_t pages = 0;
    for (const Document& document : batch.documents) {
      batch.boundaries.push_back(pages);
      pages += document.pages.size();
    }
    return batch;
  }

 private:
  double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
  int UniformInt(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  template <typename T>
  const T& Pick(const std::vector<T>& values) {
    // The list must not be empty: the upper bound would be -1, below the lower one, which the
    // distribution does not allow.
    return values[static_cast<size_t>(UniformInt(0, static_cast<int>(values.size()) - 1))];
  }

  std::string Digits(int count) {
    std::string text;
    // The first digit is drawn from 1 to 9, so the number keeps its length when read as a number.
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + UniformInt(i == 0 ? 1 : 0, 9));
    return text;
  }

  std::string Date(Layout layout) {
    char text[16];
    // Days stop at 28 so that the date exists in every month. The seventh of March 2024 prints as
    // 2024-03-07, 07.03.2024 or 07/03/2024, depending on the layout.
    const int day = UniformInt(1, 28), month = UniformInt(1, 12), year = UniformInt(2021, 2026);
    if (layout == Layout::kInvoiceB)
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    else if (layout == Layout::kInvoiceC)
      std::snprintf(text, sizeof text, "%02d.%02d.%04d", day, month, year);
    else
      std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
    return text;
  }

  std::string InvoiceNumber(Layout layout) {
    if (layout == Layout::kInvoiceA) return "INV" + Digits(5);
    if (layout == Layout::kInvoiceB) return std::to_string(UniformInt(2021, 2026)) + "/" + Digits(5);
    return "CR" + Digits(6);
  }

  std::string Sentence(int words) {
    std::string text;
    for (int i = 0; i < words; ++i) text += (i ? " " : "") + Pick(detail::Vocabulary());
    return text;
  }

  void MakeRows(Document& document) {
    document.columns.clear();
    for (const ColumnMm& column : Geometry(document.layout).columns) document.columns.push_back(column.title);
    const int rows = UniformInt(3, 8);
    double total = 0;
    for (int r = 0; r < rows; ++r) {
      const int quantity = UniformInt(1, 20);
      const double price = UniformInt(100, 50000) / 100.0;
      const double amount = quantity * price;
      // Adds the amount as printed, read back from its text, so that the printed rows add up to
      // the printed total without the tiny remainders of binary products: 3 at 12.35 add 37.05.
      total += std::stod(detail::Money(amount));
      document.rows.push_back({std::to_string(r + 1), Pick(detail::Products()), std::to_string(quantity),
                               detail::Money(price), detail::Money(amount)});
    }
    document.total = detail::Money(total);
  }

  void DrawTable(detail::Canvas& canvas, const Document& document, bool ruled, bool boxed) {
    const LayoutGeometry& g = Geometry(document.layout);
    const double header_base = g.table.top + 6;
    for (size_t c = 0; c < g.columns.size(); ++c)
      canvas.Text(g.columns[c].title, g.columns[c].left + 1.5, header_base, 3.2, true);
    if (ruled || boxed) canvas.Line(g.table.left, g.table.top + 8.5, g.table.right, g.table.top + 8.5, 0.5);
    for (size_t r = 0; r < document.rows.size(); ++r) {
      const double top = g.table_first_row_top + r * g.row_height;
      const double base = top + g.row_height * 0.7;
      for (size_t c = 0; c < g.columns.size(); ++c) {
        const std::string& cell = document.rows[r][c];
        if (c >= 2)
          canvas.TextRight(cell, g.columns[c].right - 1.5, base);
        else
          canvas.Text(cell, g.columns[c].left + 1.5, base);
      }
      if (ruled) canvas.Line(g.table.left, top + g.row_height, g.table.right, top + g.row_height, 0.2);
    }
    // The frame ends under the last row rather than at the bottom of the table area, so its height
    // varies with the row count.
    const double bottom = g.table_first_row_top + document.rows.size() * g.row_height;
    if (boxed) {
      canvas.Box(g.table.left, g.table.top, g.table.right, bottom);
      for (size_t c = 1; c < g.columns.size(); ++c)
        canvas.Line(g.columns[c].left, g.table.top, g.columns[c].left, bottom);
    }
  }

  // Settles the values first, then draws them and hands the canvas to Finish. Some filler texts,
  // such as the customer, take random draws in the middle of the drawing, so moving those lines
  // can change what a seed gives.
  void MakeInvoice(Document& document) {
    const Layout layout = document.layout;
    const LayoutGeometry& g = Geometry(layout);
    document.invoice_number = InvoiceNumber(layout);
    document.date = Date(layout);
    MakeRows(document);
    detail::Canvas canvas(options_.dpi, document.shift_x_mm, document.shift_y_mm);
    const std::string sender = LayoutSender(layout);
    // Puts label and value on one baseline, 2 mm above the area's bottom, with the value 1 mm
    // inside its left edge: an area from 40 to 48 mm has its text standing on 46 mm. The area
    // itself does not include the shift.
    auto field = [&](const std::string& label, const std::string& value, const AreaMm& area, double label_x) {
      const double base = area.bottom - 2;
      canvas.Text(label, label_x, base);
      canvas.Text(value, area.left + 1, base);
    };
    if (layout == Layout::kInvoiceA) {
      canvas.Box(15, 15, 45, 35, 90);
      canvas.Text(sender, 50, 24, 4.5, true);
      canvas.Text("12 Market Street Leeds", 50, 31);
      canvas.Text("INVOICE", 150, 30, 6, true);
      field(g.invoice_number_label, document.invoice_number, g.invoice_number, 118);
      field(g.date_label, document.date, g.date, 118);
      canvas.Text("Bill to: " + Pick(detail::Products()) + " House", 15, 60);
      DrawTable(canvas, document, true, false);
      canvas.Line(130, g.total.top - 2, 200, g.total.top - 2, 0.5);
      field(g.total_label, document.total, g.total, 135);
    } else if (layout == Layout::kInvoiceB) {
      // The dark band has to be drawn before its title, which is printed in white on top of it.
      canvas.Box(0, 0, 210, 32, 40);
      canvas.Text("FACTURA INVOICE", 15, 22, 7, true, 255);
      canvas.Text(sender, 15, 45, 4.5, true);
      field(g.invoice_number_label, document.invoice_number, g.invoice_number, 15);
      field(g.date_label, document.date, g.date, 15);
      canvas.Text("Customer " + Digits(4), 130, 66);
      DrawTable(canvas, document, false, false);
      field(g.total_label, document.total, g.total, 115);
      canvas.Text("Thank you for your business", 15, 280);
    } else {
      canvas.Text(sender, 110, 25, 4.5, true);
      canvas.Text("Riverside Park 4 Bristol", 110, 33);
      canvas.Text("Tax invoice", 20, 55, 6, true);
      canvas.Line(20, 62, 190, 62, 1.2);
      field(g.invoice_number_label, document.invoice_number, g.invoice_number, 20);
      field(g.date_label, document.date, g.date, 110);
      DrawTable(canvas, document, false, true);
      canvas.Box(20, g.total.top - 3, 110, g.total.bottom + 2);
      field(g.total_label, document.total, g.total, 22);
      canvas.Text("Payment within 30 days", 20, 270);
    }
    document.pages.push_back(Finish(canvas, document));
  }

  void MakeLetter(Document& document) {
    const Layout layout = document.layout;
    // The inner max keeps the range valid when letter_max_pages is 0 or less; the letter then has
    // one page.
    const int pages = UniformInt(1, std::max(1, options_.letter_max_pages));
    document.subject = "Subject: " + Sentence(3);
    for (int p = 0; p < pages; ++p) {
      detail::Canvas canvas(options_.dpi, document.shift_x_mm, document.shift_y_mm);
      double y = 40;
      if (p == 0 && layout == Layout::kLetterA) {
        canvas.Text(LayoutSender(layout), 20, 25, 4.5, true);
        canvas.Text("Dock Road 7 Hull", 20, 32);
        // Uses the first invoice layout for its day/month/year form. The date is only printed, not
        // stored in the document.
        canvas.TextRight(Date(Layout::kInvoiceA), 190, 32);
        canvas.Text("Dear " + Pick(detail::Products()), 20, 70);
        canvas.Text(document.subject, 20, 60, 3.6, true);
        y = 85;
      } else if (p == 0) {
        canvas.Text(LayoutSender(layout), 62, 22, 5, true);
        canvas.Line(20, 30, 190, 30, 0.8);
        canvas.Box(110, 45, 190, 80);
        canvas.Text("Resident " + Digits(3), 115, 58);
        canvas.Text("Main Avenue " + Digits(2), 115, 66);
        canvas.Text(document.subject, 20, 100, 3.6, true);
        y = 115;
      } else {
        canvas.Text("Page " + std::to_string(p + 1), 20, 20);
        y = 35;
      }
      // Prints a line every 8 mm while y is below 255 mm, which leaves the closing words at 270 mm
      // free. Starting at 85 mm gives 22 lines, at 115 mm 18, and at 35 mm, on later pages, 28.
      for (int line = 0; y < 255; ++line, y += 8) canvas.Text(Sentence(UniformInt(6, 10)), 20, y);
      if (p + 1 == pages) canvas.Text("Yours sincerely", 20, 270);
      document.pages.push_back(Finish(canvas, document));
    }
  }

  // Skews, adds noise and moves the words' boxes with the page.
  Page Finish(detail::Canvas& canvas, const Document& document) {
    Page page;
    page.dpi = options_.dpi;
    cv::Mat& image = canvas.image();
    std::vector<Word> words = std::move(canvas.words());
    if (document.skew_degrees != 0) {
      const cv::Point2f centre(image.cols / 2.0f, image.rows / 2.0f);
      const cv::Mat turn = cv::getRotationMatrix2D(centre, document.skew_degrees, 1.0);
      // warpAffine takes the matrix as leading from the source to the result, so the same matrix
      // can move the word boxes below. Areas the turn leaves uncovered are filled with white.
      cv::warpAffine(image, image, turn, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
      for (Word& word : words) word.box = Turned(word.box, turn);
    }
    // Noise comes after the turn, whose interpolation would otherwise smooth it.
    AddNoise(image);
    page.image = image;
    page.words = std::move(words);
    return page;
  }

  static cv::Rect Turned(const cv::Rect& box, const cv::Mat& turn) {
    // All four corners are turned and the upright box around them is taken, so it grows a little:
    // 100 by 20 pixels turned by 2 degrees need about 100.6 by 23.5.
    std::vector<cv::Point2f> corners = {{float(box.x), float(box.y)},
                                        {float(box.x + box.width), float(box.y)},
                                        {float(box.x), float(box.y + box.height)},
                                        {float(box.x + box.width), float(box.y + box.height)}};
    cv::transform(corners, corners, turn);
    return cv::boundingRect(corners);
  }

  void AddNoise(cv::Mat& image) {
    if (options_.noise > 0) {
      // Noise has either sign and sums can leave the range 0 to 255, so the addition runs in
      // signed 16 bits. The conversion back clamps: 255 + 9 stays 255 instead of wrapping to 8.
      cv::Mat noise(image.size(), CV_16SC1);
      cv::randn(noise, 0, options_.noise);
      cv::Mat wide;
      image.convertTo(wide, CV_16SC1);
      wide += noise;
      wide.convertTo(image, CV_8UC1);
    }
    const int specks = static_cast<int>(options_.specks_per_page);
    for (int i = 0; i < specks; ++i)
      cv::circle(image, {UniformInt(0, image.cols - 1), UniformInt(0, image.rows - 1)}, UniformInt(0, 1),
                 cv::Scalar(UniformInt(0, 120)), cv::FILLED);
  }

  Options options_;
  std::mt19937 random_;
};

// The page as a PNG with its resolution.
inline bool WritePage(const std::string& path, const Page& page) { return WriteTestPng(path, page.image, page.dpi); }

// The page's words as an hOCR words file (the format OCR writes beside a page image).
inline bool WritePageWords(const std::string& path, const Page& page) {
  auto escaped = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else
        out += c;
    }
    return out;
  };
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>\n"
      << "<div class='ocr_page' title='bbox 0 0 " << page.image.cols << " " << page.image.rows << "'>\n";
  int id = 1;
  // hOCR boxes give the left, top, right and bottom edges, not width and height: a box at 10, 20
  // of 30 by 8 pixels is written as "bbox 10 20 40 28". Every word gets the same confidence of 95.
  for (const Word& word : page.words)
    out << "<span class='ocrx_word' id='word_" << id++ << "' title='bbox " << word.box.x << " " << word.box.y << " "
        << word.box.x + word.box.width << " " << word.box.y + word.box.height << "; x_wconf 95'>" << escaped(word.text)
        << "</span>\n";
  out << "</div></body></html>\n";
  return static_cast<bool>(out);
}

}  // namespace synthetic
