#pragma once
// The processing step "XGRIDREAD": the capture tables of a document's type (XgridDefinition,
// tables 1 to 4) read from the words of the pages their page rule names. Every line of words
// inside the table's area (below the line holding its start text, or the first line holding
// two columns' names or more when OCR misread that text; above the one holding its stop
// text; inside the bounds its linked triggers give on the page) gives a row, unless a column
// cuts the lines into rows otherwise (at its values, at its master lines, in fixed rows) or the
// table's expression joins or drops rows; each column taking the words whose middle lies
// between its left and right (a column without a name reads nothing); amounts and dates are written in the data file's
// forms. A row whose cells are all empty, or that fails a column's row expressions, is left out. The rows go to the
// document's data file of the table (XgridDefinition::DataPath) and their count to the document's "xgrid_rows_<N>"; an
// expression that cannot run is reported in "xgrid_error_<N>" and the trace, and its condition does not hold.

#include "OcrResult.h"
#include "PageLines.h"
#include "XgridDefinition.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class C_Varnex_Batch;
class varn_item;
class varn_zone_reader;

struct XgridCell {
  std::string column, type, value;
};
// Where a page's found triggers bound a table (image pixels): the rows begin below `top` and
// end above `bottom`, and the table's `left` stands at `left`. `missing`: a start trigger the
// table is linked to was not found on the page, which then holds none of its rows.
struct XgridPageBounds {
  bool missing = false;
  std::optional<int> top, bottom, left;
};

struct XgridRow {
  int page = 0;  // 1-based
  PageBox box;
  std::vector<XgridCell> cells;
};

class XgridReading {
 public:
  explicit XgridReading(C_Varnex_Batch& batch, int default_dpi = 200);
  // Without a batch: only ReadTable with a definition file reads.
  explicit XgridReading(int default_dpi = 200);
  ~XgridReading();

  // Reads every defined table of the document; the number of tables written.
  int ReadDocument(varn_item* document);
  // Reads table `table` (1 to 4) of the document by the definition file into its data file;
  // false when the definition does not read or an error was reported (in "xgrid_error_<N>").
  bool ReadTable(varn_item* document, int table, const std::string& definition_path);

  // Reads a cell's box (page pixels) again from the page image: its text (empty when it finds
  // nothing) and confidence.
  using CellReader = std::function<OcrResult(const PageBox& cell, const XgridColumn& column)>;

  // The rows of one page's lines (`dpi` converts the definition's millimetres); unusable
  // expressions are added to `errors` once each. With `read_cell`, a cell without words or
  // with a word OCR was unsure of (confidence below 90) is read again from the image (the
  // row's height, the column's width, widened to the cell's words), and that text is taken
  // before the words' when there are none or when OCR is surer of it than of the least sure
  // of them: the page's words miss lone short values (an item number far from the rest of its
  // line) and pick up the rules of ruled and boxed tables.
  static std::vector<XgridRow> ReadPage(const XgridTable& table, const std::vector<PageLine>& lines, int dpi, int page,
                                        std::vector<std::string>& errors, const CellReader& read_cell = {},
                                        const XgridPageBounds& bounds = {});
  // The bounds the table's linked triggers give on the page, as the trigger finder left them
  // in its "trigger_stat_<name>" and "trigger_rect_<name>".
  static XgridPageBounds BoundsOn(const XgridTable& table, const varn_item& page);
  // The data file's text of the rows.
  static std::string DataFile(const std::vector<XgridRow>& rows);
  // The rows of a data file (`irow` and `itemid` are the places of the rows and cells); false
  // (no rows, the reason in `error`) when it is missing or is not well-formed XML.
  static bool ReadDataFile(const std::string& path, std::vector<XgridRow>& rows, std::string& error);
  // A cell's text in the data file's form for the cell's type: amounts as decimal numbers with
  // ".", dates as YYYYMMDD; a text that is neither stays as it is.
  static std::string StoredValue(const std::string& type, const std::string& text);

 private:
  // The cells of a page read again from its image (none when the image cannot be read).
  CellReader CellsOf(varn_item* page, int dpi);
  // Table n of the document, with the pages' lines read once for all tables.
  bool ReadTableWith(varn_item* document, int n, const std::string& definition_path,
                     std::vector<std::vector<PageLine>>& pages);

  C_Varnex_Batch* batch_ = nullptr;
  int default_dpi_;
  std::unique_ptr<varn_zone_reader> reader_;
};
