#include "XgridReading.h"

#include "batch/C_Varnex_Batch.h"
#include "batch/varn_item.h"
#include "files/AtomicFile.h"
#include "job/C_Varnex_Job.h"
#include "log/CoreLog.h"
#include "ocr/ZaredoruduSearch.h"
#include "ocr/varn_HOCR.h"
#include "ocr/varn_zone_reader.h"

#include <common/DateUtils.h>
#include <common/RegExpMatch.h>
#include <common/TextUtils.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

namespace {

constexpr int kTables = 4;
// A cell whose words OCR was this sure of (or more) is not read again.
constexpr int kSureWord = 90;

int Pixels(float millimetres, int dpi) { return static_cast<int>(millimetres * dpi / 25.4f + 0.5f); }

std::string RemoveStrings(std::string text, const std::string& strings) {
  std::vector<std::string> parts;
  SplitString("|", strings, parts);
  for (const std::string& part : parts)
    for (size_t at; !part.empty() && (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
  return TrimBlanks(text);
}

// A cell without the table's rules and stray marks that OCR reads at its ends ("|", ";" …).
std::string TrimRules(std::string text) {
  const std::string marks = "|[]!;:,._ ";
  while (!text.empty() && marks.find(text.back()) != std::string::npos) text.pop_back();
  while (!text.empty() && marks.find(text.front()) != std::string::npos) text.erase(0, 1);
  return text;
}

// The cell's value in the data file's form; a text that is not of the column's type stays.
std::string CellValue(const std::string& type, const std::string& text) {
  if (type == "amount" || type == "number" || type == "balance") {
    std::string number;
    std::string joined = text;
    joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
    return zaredorudu::ReadAmount(joined, number) ? number : text;
  }
  if (type == "date" && zaredorudu::IsDate(text)) {
    const bool year_first = text.size() > 4 && text[2] != '/' && text[2] != '.' && text[2] != '-';
    const DateValue date = ParseDate(text, year_first ? "yyyy/MM/dd" : "dd/MM/yyyy");
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.Year(), date.Month(), date.Day());
    return digits;
  }
  return text;
}

// The first line from `from` on that holds the text (its index and the text's box); index -1
// when there is none.
std::pair<int, PageBox> LineWith(const std::vector<PageLine>& lines, const std::string& text, int from) {
  std::pair<int, PageBox> found{-1, {}};
  if (text.empty()) return found;
  for (const auto& hit : zaredorudu::FindLabel(lines, text, 1, false))
    if (static_cast<int>(hit.line) >= from && (found.first < 0 || static_cast<int>(hit.line) < found.first))
      found = {static_cast<int>(hit.line), hit.box};
  return found;
}

// Where the table begins: the line holding the start text and how far the columns move (the
// text's distance from the table's `left`). When OCR misread the start text or missed it,
// the first line holding the names of two columns or more is the header: its first word
// stands for the start text when it lies in the first column, else the first title found
// moves the columns, standing in its column as the start text does in the first. Index -1
// when neither is there.
struct TableStart {
  int line = -1;
  int dx = 0;
};

TableStart StartOf(const XgridTable& table, const std::vector<PageLine>& lines, int dpi) {
  const auto [start, start_box] = LineWith(lines, table.start_text, 0);
  const int left = Pixels(table.left, dpi);
  if (start >= 0) return {start, table.left > 0 ? start_box.left - left : 0};
  for (size_t l = 0; l < lines.size(); ++l) {
    const std::vector<PageLine> line{lines[l]};
    size_t found = 0;
    std::optional<int> moved;  // by the first title found
    for (const XgridColumn& column : table.columns) {
      if (column.name.empty()) continue;
      const auto hits = zaredorudu::FindLabel(line, column.name, 1, false);
      if (hits.empty()) continue;
      ++found;
      // A title stands in its column as the start text stands in the first one.
      const float offset = table.left - table.columns.front().left;
      if (!moved) moved = hits.front().box.left - Pixels(column.left + offset, dpi);
    }
    if (found < 2) continue;
    const int first = line[0].box.left + WordBox(line[0].words.front()).Width() / 2;
    const bool in_first_column =
        first >= Pixels(table.columns.front().left, dpi) && first <= Pixels(table.columns.front().right, dpi);
    if (table.left <= 0) return {static_cast<int>(l), 0};
    return {static_cast<int>(l), in_first_column ? line[0].box.left - left : *moved};
  }
  return {};
}

// OCR now and then reads a piece of a word again as a word of its own inside the first
// one's box ("3235.31" and "31"): such a word belongs to the one it lies in.
bool InsideAnother(const varn_hocr_word& word, const std::vector<const varn_hocr_word*>& taken) {
  for (const varn_hocr_word* other : taken)
    if (word.left >= other->left && word.right <= other->right && word.top < other->bottom &&
        word.bottom > other->top && other->text.find(word.text) != std::string::npos)
      return true;
  return false;
}

// The confidence OCR gave the word ("x_wconf" of its title); 100 without one (a PDF's own text).
int WordConfidence(const varn_hocr_word& word) {
  const size_t at = word.attributes.find("x_wconf ");
  return at == std::string::npos ? 100 : std::atoi(word.attributes.c_str() + at + 8);
}

// A cell of a row: the column's width less a sixth of the row's height on each side (where the
// rules of a boxed table stand, whose traces OCR reads as letters), the row's words' height
// with a third of it above and below (the words may sit a little high or low in a row).
PageBox CellBox(const PageBox& line, int left, int right) {
  const int margin = line.Height() / 3, inset = std::min(line.Height() / 6, (right - left) / 4);
  return {left + inset, line.top - margin, right - inset, line.bottom + margin};
}

// The height of the table's words: the middle one of all its lines' words.
int WordHeight(const std::vector<PageLine>& lines) {
  std::vector<int> heights;
  for (const PageLine& line : lines)
    for (const varn_hocr_word& word : line.words) heights.push_back(word.bottom - word.top);
  if (heights.empty()) return 0;
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  return heights[heights.size() / 2];
}

// The line without its words more than twice the table's word height: OCR read the marks of
// two rows, one over the other, as one tall word ("2" over "3" as "WN"), which belongs to
// neither; the cells it stood in are read again from the image. Its box is its other words'.
PageLine WithoutTallWords(const PageLine& line, int height) {
  PageLine kept;
  for (const varn_hocr_word& word : line.words)
    if (height <= 0 || word.bottom - word.top <= 2 * height) kept.words.push_back(word);
  if (kept.words.empty()) return kept;
  kept.box = kept.Box(0, kept.words.size() - 1);
  return kept;
}

// A line of specks alone (every word under half the table's word height: dust OCR read as
// marks between two rows) is no row.
bool SpecksAlone(const PageLine& line, int height) {
  for (const varn_hocr_word& word : line.words)
    if (2 * (word.bottom - word.top) >= height) return false;
  return true;
}

// The table's lines as its rows: a line that lies within the height of the one above it (a
// word or a speck OCR put a little high or low, which the line grouping left apart) joins it;
// tall words and lines of specks alone are left out (above).
std::vector<PageLine> RowLines(const std::vector<PageLine>& table_lines) {
  const int height = WordHeight(table_lines);
  std::vector<PageLine> lines;
  for (const PageLine& line : table_lines)
    if (PageLine kept = WithoutTallWords(line, height); !kept.words.empty()) lines.push_back(std::move(kept));
  // Top to bottom again, as the page's lines are, by their first words.
  std::stable_sort(lines.begin(), lines.end(), [](const PageLine& a, const PageLine& b) {
    return a.words.front().top + a.words.front().bottom < b.words.front().top + b.words.front().bottom;
  });
  std::vector<PageLine> rows;
  for (const PageLine& line : lines) {
    if (!rows.empty()) {
      PageLine& above = rows.back();
      const bool inside = line.box.CentreY() >= above.box.top && line.box.CentreY() <= above.box.bottom;
      const bool holds = above.box.CentreY() >= line.box.top && above.box.CentreY() <= line.box.bottom;
      if (inside || holds) {
        above.words.insert(above.words.end(), line.words.begin(), line.words.end());
        std::stable_sort(above.words.begin(), above.words.end(),
                         [](const varn_hocr_word& a, const varn_hocr_word& b) { return a.left < b.left; });
        above.box = above.box.United(line.box);
        continue;
      }
    }
    rows.push_back(line);
  }
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const PageLine& row) { return SpecksAlone(row, height); }),
             rows.end());
  return rows;
}

// The characters a cell of the column may hold; empty: any.
std::string CellCharacters(const XgridColumn& column) {
  if (column.type == "amount" || column.type == "number" || column.type == "balance") return "0123456789.,-";
  if (column.type == "date") return "0123456789./-";
  return "";
}

// False when the row is to be dropped by the column's expressions.
bool KeepsRow(const XgridColumn& column, const std::string& cell, std::set<std::string>& errors) {
  for (const auto& [expression, drop_on_match] :
       {std::pair{column.deleterow_regexpNotFound, false}, std::pair{column.deleterow_regexpFound, true}}) {
    if (expression.empty()) continue;
    const RegExpTest test = RegExpMatchChecked(expression, cell);
    if (test.result == RegExpTest::Result::Invalid || test.result == RegExpTest::Result::TooComplex) {
      errors.insert("column " + column.name + ": regular expression " + expression + ": " + test.error);
      continue;
    }
    if ((test.result == RegExpTest::Result::Match) == drop_on_match) return false;
  }
  return true;
}

// ---- how the table's lines become rows ----

// An expression's test on a text; one that cannot run is reported and counts as met.
bool Matches(const std::string& expression, const std::string& text, const std::string& what,
             std::set<std::string>& errors) {
  const RegExpTest test = RegExpMatchChecked(expression, text);
  if (test.result == RegExpTest::Result::Invalid || test.result == RegExpTest::Result::TooComplex) {
    errors.insert(what + ": regular expression " + expression + ": " + test.error);
    return true;
  }
  return test.result == RegExpTest::Result::Match;
}

// Lines joined into one row: their words line after line, their boxes united.
PageLine Joined(std::vector<PageLine>::const_iterator first, std::vector<PageLine>::const_iterator last) {
  PageLine row = *first;
  for (auto line = first + 1; line != last; ++line) {
    row.words.insert(row.words.end(), line->words.begin(), line->words.end());
    row.box = row.box.United(line->box);
  }
  return row;
}

// The lines cut into rows before the lines marked; a stretch without lines makes no row.
std::vector<PageLine> CutBefore(const std::vector<PageLine>& lines, const std::vector<bool>& cut) {
  std::vector<PageLine> rows;
  size_t from = 0;
  for (size_t l = 1; l <= lines.size(); ++l)
    if (l == lines.size() || cut[l]) {
      rows.push_back(Joined(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(l)));
      from = l;
    }
  return rows;
}

// The column's edges on the page, moved with the table.
std::pair<int, int> ColumnEdges(const XgridColumn& column, int dpi, int dx) {
  return {Pixels(column.left, dpi) + dx, Pixels(column.right, dpi) + dx};
}

// The line's words whose middle lies in the column: their text and box (no box when none).
std::pair<std::string, std::optional<PageBox>> InColumn(const PageLine& line, std::pair<int, int> edges) {
  std::pair<std::string, std::optional<PageBox>> found;
  for (const varn_hocr_word& word : line.words) {
    const int middle = (word.left + word.right) / 2;
    if (middle < edges.first || middle > edges.second || TrimRules(word.text).empty()) continue;
    found.first += (found.first.empty() ? "" : " ") + word.text;
    const PageBox box = WordBox(word);
    found.second = found.second ? found.second->United(box) : box;
  }
  return found;
}

// The column that cuts the rows at its values or its master lines (the first such); null
// when none does.
const XgridColumn* SplittingColumn(const XgridTable& table) {
  for (const XgridColumn& column : table.columns)
    if (column.split_by_values != 0 || !column.master_line.empty()) return &column;
  return nullptr;
}

// Rows cut at the column's values: a line holding a value (matching the master line when the
// column has one) begins a row when the cut goes above the text (`split_position` 1, and a
// master line alone), ends one when it goes below; with line breaks, a value's lines nearer
// to each other than the row separation are one value, wrapped.
std::vector<PageLine> SplitAtValues(const XgridColumn& column, const std::vector<PageLine>& lines, int dpi, int dx,
                                    std::set<std::string>& errors) {
  const bool above = column.split_position == 1 || column.split_by_values == 0;
  const int separation = column.split_line_breaks != 0 ? Pixels(column.row_separation, dpi) : 0;
  std::vector<bool> cut(lines.size() + 1, false);
  std::optional<int> last_bottom;
  size_t last_cut = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    const auto [text, box] = InColumn(lines[l], ColumnEdges(column, dpi, dx));
    if (!box) continue;
    if (!column.master_line.empty() && !Matches(column.master_line, text, "column " + column.name, errors)) continue;
    const bool wrapped = separation > 0 && last_bottom && box->top - *last_bottom < separation;
    last_bottom = box->bottom;
    if (wrapped && above) continue;
    if (wrapped) cut[last_cut] = false;
    last_cut = above ? l : l + 1;
    cut[last_cut] = true;
  }
  return CutBefore(lines, cut);
}

// The column with fixed rows (the first such); null when none has them.
const XgridColumn* FixedRowsColumn(const XgridTable& table) {
  for (const XgridColumn& column : table.columns)
    if (column.fixed_rows != 0 && column.rows_to_read > 0 && column.fixed_row_size > 0) return &column;
  return nullptr;
}

// `rows_to_read` rows of `fixed_row_size` one under the other from `top`: each takes the lines
// whose middle lies in it, and one without lines is an empty row over the table's width.
std::vector<PageLine> FixedRows(const XgridColumn& column, const std::vector<PageLine>& lines, int dpi, int top,
                                std::pair<int, int> width) {
  const int size = std::max(1, Pixels(column.fixed_row_size, dpi));
  std::vector<PageLine> rows;
  for (int r = 0; r < column.rows_to_read; ++r) {
    const PageBox band{width.first, top + r * size, width.second, top + (r + 1) * size};
    std::vector<PageLine> in_band;
    for (const PageLine& line : lines)
      if (line.box.CentreY() >= band.top && line.box.CentreY() < band.bottom) in_band.push_back(line);
    PageLine row = in_band.empty() ? PageLine{} : Joined(in_band.begin(), in_band.end());
    row.box = in_band.empty() ? band : row.box;
    rows.push_back(std::move(row));
  }
  return rows;
}

// True when the row meets the table's expression: on its whole text with full lines, else on
// one of its words.
bool MeetsExpression(const XgridTable& table, const PageLine& row, std::set<std::string>& errors) {
  if (table.regexp_full_lines != 0)
    return Matches(table.regexp, row.words.empty() ? "" : row.Text(0, row.words.size() - 1), "table", errors);
  for (const varn_hocr_word& word : row.words)
    if (Matches(table.regexp, word.text, "table", errors)) return true;
  return false;
}

// The rows by the table's expression: one that does not meet it is left out (delete the row)
// or joins the row above (ignore its value as a row of its own).
std::vector<PageLine> ByExpression(const XgridTable& table, const std::vector<PageLine>& rows,
                                   std::set<std::string>& errors) {
  if (table.regexp.empty() || (table.regexp_delete_row == 0 && table.regexp_ignore_column == 0)) return rows;
  std::vector<PageLine> kept;
  for (const PageLine& row : rows) {
    if (MeetsExpression(table, row, errors)) {
      kept.push_back(row);
    } else if (table.regexp_delete_row == 0 && !kept.empty()) {
      const std::vector<PageLine> both{kept.back(), row};
      kept.back() = Joined(both.begin(), both.end());
    } else if (table.regexp_delete_row == 0) {
      kept.push_back(row);
    }
  }
  return kept;
}

// The found box of a trigger on the page; none when the table links none, or it was not found.
std::optional<PageBox> FoundTrigger(const varn_item& page, const std::string& name) {
  if (name.empty() || page.get_FieldValue("trigger_stat_" + name) != "1") return std::nullopt;
  PageBox box;
  if (std::sscanf(page.get_FieldValue("trigger_rect_" + name).c_str(), "%d,%d,%d,%d", &box.left, &box.top, &box.right,
                  &box.bottom) != 4)
    return std::nullopt;
  return box;
}

}  // namespace

XgridPageBounds XgridReading::BoundsOn(const XgridTable& table, const varn_item& page) {
  XgridPageBounds bounds;
  const auto upper = FoundTrigger(page, table.start_upper_trigger), left = FoundTrigger(page, table.start_left_trigger);
  bounds.missing = (!table.start_upper_trigger.empty() && !upper) || (!table.start_left_trigger.empty() && !left);
  for (const auto& found : {upper, FoundTrigger(page, table.upperlimit_trigger)})
    if (found) bounds.top = std::max(bounds.top.value_or(found->bottom), found->bottom);
  for (const auto& found : {FoundTrigger(page, table.stop_trigger), FoundTrigger(page, table.lowerlimit_trigger)})
    if (found) bounds.bottom = std::min(bounds.bottom.value_or(found->top), found->top);
  if (left) bounds.left = left->left;
  return bounds;
}

std::vector<XgridRow> XgridReading::ReadPage(const XgridTable& table, const std::vector<PageLine>& lines, int dpi,
                                             int page, std::vector<std::string>& errors, const CellReader& read_cell,
                                             const XgridPageBounds& bounds) {
  std::vector<XgridRow> rows;
  if (bounds.missing) return rows;
  // With a start text, `left` is where it begins on the type's page: the table moves with it.
  const auto [start, text_dx] = table.start_text.empty() ? TableStart{} : StartOf(table, lines, dpi);
  if (!table.start_text.empty() && start < 0) return rows;
  // A left start trigger places the table's left edge where it was found.
  const int dx = bounds.left ? *bounds.left - Pixels(table.left, dpi) : text_dx;
  // The header band under the table's top holds the column titles, not rows.
  int top = start >= 0 ? INT32_MIN : Pixels(table.top + table.header, dpi),
      bottom = start < 0 && table.bottom > 0 ? Pixels(table.bottom, dpi) : INT32_MAX;
  if (bounds.top) top = std::max(top, *bounds.top);
  if (bounds.bottom) bottom = std::min(bottom, *bounds.bottom);
  const int left = bounds.left  ? *bounds.left
                   : start >= 0 ? 0
                                : Pixels(table.left, dpi),
            right = table.right > 0 ? Pixels(table.right, dpi) + dx : INT32_MAX;
  const int from = start >= 0 ? start + 1 : 0;
  const int stop = LineWith(lines, table.stop_text, from).first;
  std::set<std::string> failed;
  std::vector<PageLine> table_lines;
  for (PageLine& line : RowLines(std::vector<PageLine>(lines.begin() + std::min<size_t>(from, lines.size()),
                                                       stop < 0 ? lines.end() : lines.begin() + stop)))
    if (line.box.CentreY() >= top && line.box.CentreY() <= bottom) table_lines.push_back(std::move(line));
  const XgridColumn* fixed = FixedRowsColumn(table);
  const XgridColumn* splitting = SplittingColumn(table);
  const int rows_top = top != INT32_MIN ? top : start >= 0 ? lines[static_cast<size_t>(start)].box.bottom : 0;
  if (fixed) {
    table_lines = FixedRows(*fixed, table_lines, dpi, rows_top, {left, right == INT32_MAX ? left : right});
  } else if (splitting) {
    table_lines = SplitAtValues(*splitting, table_lines, dpi, dx, failed);
  }
  for (const PageLine& line : ByExpression(table, table_lines, failed)) {
    XgridRow row{page, line.box, {}};
    bool any = false, keep = true;
    for (const XgridColumn& column : table.columns) {
      if (column.name.empty()) {  // a column whose values are not read
        row.cells.push_back({column.name, column.type, ""});
        continue;
      }
      const int column_left = Pixels(column.left, dpi) + dx, column_right = Pixels(column.right, dpi) + dx;
      std::string text;
      int least = 100;  // the least sure word's confidence (rule marks alone do not count)
      PageBox cell = CellBox(line.box, std::max(column_left, left), std::min(column_right, right));
      std::vector<const varn_hocr_word*> taken;
      for (const varn_hocr_word& word : line.words) {
        const int middle = (word.left + word.right) / 2;
        if (middle < column_left || middle > column_right || middle < left || middle > right) continue;
        if (InsideAnother(word, taken)) continue;
        taken.push_back(&word);
        text += (text.empty() ? "" : " ") + word.text;
        if (TrimRules(word.text).empty()) continue;
        least = std::min(least, WordConfidence(word));
        // A word printed past the column's edge is read again whole.
        cell.left = std::min(cell.left, word.left), cell.right = std::max(cell.right, word.right);
      }
      // A fixed row the page's words left empty is not read again: OCR found nothing there.
      if (read_cell && !line.words.empty() && (TrimRules(text).empty() || least < kSureWord)) {
        const OcrResult again = read_cell(cell, column);
        if (!TrimRules(again.text).empty() && (TrimRules(text).empty() || again.confidence > least)) text = again.text;
      }
      text = TrimRules(RemoveStrings(text, column.remove_string));
      any = any || !text.empty();
      keep = KeepsRow(column, text, failed) && keep;
      row.cells.push_back({column.name, column.type, CellValue(column.type, text)});
    }
    // Fixed rows are the set number of rows, empty ones too.
    if ((any || fixed) && keep) rows.push_back(std::move(row));
  }
  for (const std::string& error : failed)
    if (std::find(errors.begin(), errors.end(), error) == errors.end()) errors.push_back(error);
  return rows;
}

std::string XgridReading::DataFile(const std::vector<XgridRow>& rows) {
  pugi::xml_document document;
  pugi::xml_node list = document.append_child("xaccdata").append_child("rows");
  for (size_t r = 0; r < rows.size(); ++r) {
    const XgridRow& row = rows[r];
    pugi::xml_node node = list.append_child("row");
    node.append_attribute("page") = row.page;
    const std::string rect = std::to_string(row.box.left) + "," + std::to_string(row.box.top) + "," +
                             std::to_string(row.box.right) + "," + std::to_string(row.box.bottom);
    node.append_attribute("rect") = rect.c_str();
    for (size_t c = 0; c < row.cells.size(); ++c) {
      pugi::xml_node col = node.append_child("col");
      col.append_attribute("colname") = row.cells[c].column.c_str();
      col.append_attribute("type") = row.cells[c].type.c_str();
      col.append_attribute("value") = row.cells[c].value.c_str();
      col.append_attribute("irow") = static_cast<int>(r + 1);
      col.append_attribute("itemid") = static_cast<int>(c + 1);
    }
  }
  std::ostringstream text;
  document.save(text, "  ");
  return text.str();
}

XgridReading::XgridReading(C_Varnex_Batch& batch, int default_dpi) : batch_(&batch), default_dpi_(default_dpi) {}

XgridReading::XgridReading(int default_dpi) : default_dpi_(default_dpi) {}

XgridReading::~XgridReading() = default;

XgridReading::CellReader XgridReading::CellsOf(varn_item* page, int dpi) {
  std::error_code error;
  const std::string image = page->get_ImageFile();
  if (image.empty() || !std::filesystem::exists(image, error)) return {};
  if (!reader_) reader_ = std::make_unique<varn_zone_reader>();
  return [this, image, dpi](const PageBox& cell, const XgridColumn& column) {
    OcrResult result;
    reader_->ReadTextLine(image, cv::Rect(cell.left, cell.top, cell.Width(), cell.Height()), dpi,
                          CellCharacters(column), result);
    return result;
  };
}

int XgridReading::ReadDocument(varn_item* document) {
  if (!document || !batch_ || !batch_->GetJob()) return 0;
  const std::string type_id = document->get_FieldValue("shared_type_id", "");
  std::vector<std::vector<PageLine>> pages;
  int written = 0;
  for (int n = 1; n <= kTables; ++n)
    written += ReadTableWith(document, n, XgridDefinition::PathForType(*batch_->GetJob(), type_id, n), pages) ? 1 : 0;
  return written;
}

bool XgridReading::ReadTable(varn_item* document, int table, const std::string& definition_path) {
  if (!document || table < 1 || table > kTables) return false;
  std::vector<std::vector<PageLine>> pages;
  return ReadTableWith(document, table, definition_path, pages);
}

bool XgridReading::ReadTableWith(varn_item* document, int n, const std::string& definition_path,
                                 std::vector<std::vector<PageLine>>& pages) {
  XgridTable table;
  std::string error;
  if (!XgridDefinition::Read(definition_path, table, error)) return false;
  if (pages.empty())
    for (int p = 0; p < document->get_item_count(); ++p) {
      varn_HOCR words;
      words.load(document->get_item(p)->get_WordsFile(), 1);
      pages.push_back(PageLines(words.words()));
    }
  std::vector<XgridRow> rows;
  std::vector<std::string> errors;
  for (int p = 0; p < document->get_item_count(); ++p) {
    if (!XgridDefinition::PageRuleShows(table.page_rule, p, document->get_item_count())) continue;
    const int dpi = std::atoi(document->get_item(p)->get_FieldValue("ImageDpi", "").c_str());
    const int page_dpi = dpi > 0 ? dpi : default_dpi_;
    std::vector<XgridRow> page_rows =
        ReadPage(table, pages[static_cast<size_t>(p)], page_dpi, p + 1, errors,
                 CellsOf(document->get_item(p), page_dpi), BoundsOn(table, *document->get_item(p)));
    rows.insert(rows.end(), page_rows.begin(), page_rows.end());
  }
  try {
    WriteFileAtomically(XgridDefinition::DataPath(*document, n), DataFile(rows));
  } catch (const std::exception& e) {
    errors.push_back(e.what());
  }
  document->set_FieldValue("xgrid_rows_" + std::to_string(n), std::to_string(rows.size()), 0);
  std::string message;
  for (const std::string& e : errors) message += (message.empty() ? "" : "; ") + e;
  if (message.empty()) {
    document->delete_Field("xgrid_error_" + std::to_string(n));
    return true;
  }
  document->set_FieldValue("xgrid_error_" + std::to_string(n), message, 0);
  LogCoreError("XgridReading", "table " + std::to_string(n) + " of document " + document->get_guid() + ": " + message);
  return false;
}

std::string XgridReading::StoredValue(const std::string& type, const std::string& text) {
  const std::string trimmed = TrimBlanks(text);
  if (type != "date") return CellValue(type, trimmed);
  const bool stored = trimmed.size() == 8 &&
                      std::all_of(trimmed.begin(), trimmed.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
  if (stored) return trimmed;
  // A date as the reading takes one (day or year first), else month first ("02/29/2024"), else
  // the text as it is.
  const std::string read = CellValue(type, trimmed);
  if (read != trimmed) return read;
  const DateValue date = ParseDate(trimmed, "MM/dd/yyyy");
  if (!date.IsValid()) return trimmed;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", date.Year(), date.Month(), date.Day());
  return digits;
}

bool XgridReading::ReadDataFile(const std::string& path, std::vector<XgridRow>& rows, std::string& error) {
  rows.clear();
  error.clear();
  std::error_code missing;
  if (!std::filesystem::is_regular_file(path, missing)) {
    error = "no capture-table data " + path;
    return false;
  }
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_file(path.c_str());
  if (!parsed) {
    error = "capture-table data " + path + ": " + parsed.description();
    return false;
  }
  for (const pugi::xpath_node& found : document.select_nodes("//xaccdata/rows/row")) {
    const pugi::xml_node node = found.node();
    XgridRow row;
    row.page = node.attribute("page").as_int();
    std::sscanf(node.attribute("rect").as_string(), "%d,%d,%d,%d", &row.box.left, &row.box.top, &row.box.right,
                &row.box.bottom);
    for (const pugi::xml_node col : node.children("col"))
      row.cells.push_back({col.attribute("colname").as_string(), col.attribute("type").as_string(),
                           col.attribute("value").as_string()});
    rows.push_back(std::move(row));
  }
  return true;
}
