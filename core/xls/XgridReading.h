#pragma once
// The processing step "XGRIDREAD": the capture tables of a document's type (XgridDefinition,
// tables 1 to 4) read from the words of the pages their page rule names. Every line of words
// inside the table's area (below the line holding its start text, above the one holding its
// stop text) gives a row, each column taking the words whose middle lies between its left and
// right; amounts and dates are written in the data file's forms. A row whose cells are all
// empty, or that fails a column's row expressions, is left out. The rows go to the document's
// data file of the table (XgridDefinition::DataPath) and their count to the document's
// "xgrid_rows_<N>"; an expression that cannot run is reported in "xgrid_error_<N>" and the
// trace, and its condition does not hold.

#include "XgridDefinition.h"
#include "ocr/PageLines.h"

#include <string>
#include <vector>

class C_Varnex_Batch;
class varn_item;

struct XgridCell {
  std::string column, type, value;
};
struct XgridRow {
  int page = 0;  // 1-based
  PageBox box;
  std::vector<XgridCell> cells;
};

class XgridReading {
 public:
  explicit XgridReading(C_Varnex_Batch& batch, int default_dpi = 200) : batch_(batch), default_dpi_(default_dpi) {}

  // Reads every defined table of the document; the number of tables written.
  int ReadDocument(varn_item* document);

  // The rows of one page's lines (`dpi` converts the definition's millimetres); unusable
  // expressions are added to `errors` once each.
  static std::vector<XgridRow> ReadPage(const XgridTable& table, const std::vector<PageLine>& lines, int dpi, int page,
                                        std::vector<std::string>& errors);
  // The data file's text of the rows.
  static std::string DataFile(const std::vector<XgridRow>& rows);

 private:
  C_Varnex_Batch& batch_;
  int default_dpi_;
};
